# The environment block operations under random sequences on random blocks.
kestrix_add_fuzzer(env_fuzz tests/fuzz/env_fuzz.cpp 30)
