#include "app/CZarnovaApp.h"
#include "framework/PixelMemory.h"

int main(int argc, char** argv)
{
    // theApp lives in a static library: referencing it links it in. It was
    // built before main; the framework runs it.
    CWinAppEx* volatile app = &theApp;
    static_cast<void>(app);
    PixelMemory::ApplyProcessPolicy();
    return AfxWinMain(argc, argv);
}
