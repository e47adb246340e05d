// zephran: the menu manager that starts the workbench (being built).
int main() { return 0; }
