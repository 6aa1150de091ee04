// Korvane's own start-up, observed by the bench probe (Probe.cpp hooks in when the application
// object is made).
#include "app/Application.h"

int main(int argc, char** argv)
{
    return korvane::run(argc, argv);
}
