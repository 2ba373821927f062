// An otherwise empty library still needs one translation unit.
