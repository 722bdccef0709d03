// Placeholder until the window code lands.
int main() { return 0; }
