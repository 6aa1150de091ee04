/*
 * Starts the program and passes run's result on as the exit code.
 */
#include "Application.h"

int main(int argc, char** argv)
{
    return korvane::run(argc, argv);
}
