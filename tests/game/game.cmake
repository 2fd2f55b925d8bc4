# game test executables (vornack_add_test(name sources...))
