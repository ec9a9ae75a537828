// The start of a test program of the computation: no windows.
#include "tests/support/TestSupport.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    return koravel::test::RunTestProgram(argc, argv, [](int& c, char** v) {
        return std::make_unique<QCoreApplication>(c, v);
    });
}
