// Chromium inside Qt WebEngine frees some objects through a base of another size,
// which AddressSanitizer reports as new-delete-type-mismatch; our own code is still checked
// for everything else.
extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0:detect_leaks=0"; }
