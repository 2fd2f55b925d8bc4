# Inputs the fuzz harnesses (fuzz/) found faults with, kept in tests/fixtures/fuzz: each must be
# refused cleanly.
vornack_add_test(fuzz_regression_tests
  ${CMAKE_CURRENT_LIST_DIR}/FuzzRegressionTest.cpp
)
