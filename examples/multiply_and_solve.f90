! Multiplies two matrices with BLAS, and gets the second back from the product with LAPACK.
program multiply_and_solve
  implicit none
  double precision :: a(2, 2), b(2, 2), c(2, 2)
  integer :: pivots(2), info

  a = reshape([1, 3, 2, 4], shape(a))
  b = reshape([5, 7, 6, 8], shape(b))

  call dgemm('No transpose', 'No transpose', 2, 2, 2, 1d0, a, 2, b, 2, 0d0, c, 2)
  print '(a, 4f6.1)', 'C = A B, by columns:', c
  if (.not. all(abs(c - reshape([19, 43, 22, 50], shape(c))) < 1d-12)) error stop 'wrong product'

  call dgesv(2, 2, a, 2, pivots, c, 2, info)
  print '(a, 4f6.1)', 'X with A X = C:     ', c
  if (info /= 0 .or. .not. all(abs(c - b) < 1d-12)) error stop 'wrong solution'
end program
