// A program that only carries a version record: the driver files of the
// start-up tests.
int main() { return 0; }
