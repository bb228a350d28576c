// Vantler: renames many files and folders at once.
#include "app/program_main.h"

int main(int argc, char** argv) {
    return run_program(argc, argv);
}
