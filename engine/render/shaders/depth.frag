// No colour: lets software GL take its depth-only path.
void main() {}
