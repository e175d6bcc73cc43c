/* A library in the place of data\app.so that lacks the embedding entry. */
__declspec(dllexport) int velloran_something_else(void) { return 1; }
