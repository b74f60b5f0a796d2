// Program entry: hands the arguments to the shell.
int QxmMain(int argc, char** argv);
int main(int argc, char** argv) { return QxmMain(argc, argv); }
