// The program of a room's link check: it is linked, never run.
int main() { return 0; }
