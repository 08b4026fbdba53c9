// Placeholder entry point; the run sequence lands with the run subsystem.
int main() { return 1; }
