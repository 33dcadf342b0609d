#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/CWinAppEx.h"

class AutosaveManager;
class SessionHandler;

// The program's application object.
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
    // The session manager's requests, for the same span; uses m_autosave.
    std::unique_ptr<SessionHandler> m_session;

private:
    static void Step(const char* name);
};

extern CZarnovaApp theApp;
