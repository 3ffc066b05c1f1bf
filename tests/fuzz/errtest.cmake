# The errorlevel number's conversion and repair.
kestrix_add_fuzzer(errtest_fuzz tests/fuzz/errtest_fuzz.cpp 20)
