// The yardstick for start-up cost: a C++ program that does nothing at all.
int main() {}
