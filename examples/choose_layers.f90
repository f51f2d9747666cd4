! Chooses the sequential threading layer, and the GNU interface layer, which a program from GNU
! Fortran needs as soon as it calls a COMPLEX function.
program choose_layers
  implicit none
  interface
    integer(c_int) function qvr_set_threading_layer(code) bind(c)
      use iso_c_binding
      integer(c_int), intent(in) :: code
    end function
  end interface
  procedure(qvr_set_threading_layer), bind(c) :: qvr_set_interface_layer
  integer, parameter :: sequential = 1, gnu = 2
  complex(8), external :: zdotc
  complex(8) :: x(2) = [(1, 2), (3, 4)], y(2) = [(5, 6), (7, 8)], product

  ! A choice counts only before the first forwarded call.
  if (qvr_set_threading_layer(sequential) /= sequential) error stop 'threading layer not chosen'
  if (qvr_set_interface_layer(gnu) /= gnu) error stop 'interface layer not chosen'

  product = zdotc(2, x, 1, y, 1)
  print '(a, f5.1, sp, f4.1, "i")', 'conj(x) . y =', product
  if (.not. abs(product - (70, -8)) < 1d-12) error stop 'wrong product'
end program
