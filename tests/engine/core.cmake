# test executables of this area (vornack_add_test(name sources...))
