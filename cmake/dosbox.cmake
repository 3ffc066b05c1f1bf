# DOSBox tests: filled in by tests/dosbox/
