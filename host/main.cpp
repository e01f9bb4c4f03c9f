/*
 * Passes the command line to zohost::Main and returns its result.
 */
#include "host/host.h"

int main(int argc, char **argv) { return zohost::Main(argc, argv); }
