# The parts of the browser host that need no browser, and the settings' table (s4_host), whose
# rows the page's settings panel repeats.
set(test_libs s4_host_web_portable s4_host)
set(test_needs_game OFF)
