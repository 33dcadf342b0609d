#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/CWinAppEx.h"

// The program's application object.
class AutosaveManager;

class CZarnovaApp : public CWinAppEx
{
public:
    CZarnovaApp();
    ~CZarnovaApp() override;

    bool InitInstance() override;
    int ExitInstance() override;
    void PreLoadState() override;
    void LoadCustomState() override {}
    void SaveCustomState() override {}

    void OnAppAbout();

    // Command id (205..219) of the current application look.
    UINT m_nAppLook = 0;
    // Stands in for the graphics library token: text drawing needs no start-up here.
    std::uintptr_t m_gdiplusToken = 0;

    // Sees each start-up and shut-down step by name, in order (tests).
    using StepRecorder = std::function<void(const char* step)>;
    static StepRecorder SetStepRecorder(StepRecorder recorder);

    // Autosave and recovery of both documents, from the shown window until
    // ExitInstance (which removes the copies: a normal Exit leaves none).
    std::unique_ptr<AutosaveManager> m_autosave;

private:
    static void Step(const char* name);
};

extern CZarnovaApp theApp;
