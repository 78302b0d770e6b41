#include "app/start_sequence.h"

int main(int argc, char** argv) {
    return runStartSequence(argc, argv);
}
