// Placeholder entry until the shell lands.
int QxmMain(int, char**) { return 0; }
