# Reads the figures the picture generator measured while it drew the view-window pictures
# (build the target space4_data first), and the pictures themselves.
set(test_libs ZLIB::ZLIB)
set(test_needs_game OFF)
