! Takes the Fourier transform of real data through the legacy Fortran interface of FFTW3.
program fortran_transform
  implicit none
  integer, parameter :: estimate = 64
  integer(8) :: plan
  real :: signal(4) = [1, 2, 3, 4]
  complex :: spectrum(3)

  call sfftw_plan_dft_r2c_1d(plan, 4, signal, spectrum, estimate)
  call sfftw_execute_dft_r2c(plan, signal, spectrum)
  call sfftw_destroy_plan(plan)

  print '(a, 3(f6.1, sp, f4.1, ss, "i"))', 'X =', spectrum
  if (.not. all(abs(spectrum - [(10, 0), (-2, 2), (-2, 0)]) < 1e-5)) error stop 'wrong transform'
end program
