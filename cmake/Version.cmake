# The version of space4: the program's --version, recordings' <version> line and the packages.
set(SPACE4_VERSION 0.1.0)
