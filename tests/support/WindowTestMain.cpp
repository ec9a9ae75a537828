// The start of a test program of windows: offscreen widgets and the real windows behind
// the computation's services (scripted boxes stand in front of them).
#include "platform/ui/WindowServices.h"
#include "tests/support/TestSupport.h"

#include <QApplication>

int main(int argc, char** argv) {
    return koravel::test::RunTestProgram(argc, argv, [](int& c, char** v) -> std::unique_ptr<QCoreApplication> {
        auto app = std::make_unique<QApplication>(c, v);
        koravel::InstallWindowServices();
        return app;
    });
}
