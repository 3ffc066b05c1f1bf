# The option parser on any command tail.
kestrix_add_fuzzer(check_fuzz tests/fuzz/check_fuzz.cpp 20)
