// Entry point: creates the application, runs its start-up and main loop, then deletes it.
// The application is the framework's own until the engine's application class exists.
#include "framework/StringUtils.h"
#include "framework/ZarnAppBase.h"
#include "widgets/WidgetToolkitHooks.h"

#include <clocale>

namespace {

class OvelindraApp : public ZarnAppBase {
public:
    OvelindraApp()
    {
        productName = "Ovelindra 3";
        productVersion = "v1.1";
        title = StringToWString(productName);
        companyName = "Travok";
        registryKey = companyName + "\\" + productName;
        width = 800;
        height = 600;
    }
};

} // namespace

int main(int, char**)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // The device layer reaches the widget cursor and the mouse rectangles through these.
    InstallWidgetToolkitHooks();
    ZarnAppBase* app = new OvelindraApp();
    app->Init();
    app->Start();
    delete app;
    return 0;
}
