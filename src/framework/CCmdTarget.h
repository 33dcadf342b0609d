#pragma once

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include <QString>

#include "framework/WinTypes.h"

// The state of one command's user-interface element (menu item, toolbar
// button) while it is being updated. An update handler sets it; a command
// that has a handler but no update handler is simply enabled, and one that
// nobody handles stays disabled.
class CCmdUI
{
public:
    explicit CCmdUI(UINT nID) : m_nID(nID) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool bOn = true)
    {
        m_bEnabled = bOn;
        m_bEnableChanged = true;
    }
    virtual void SetCheck(int nCheck = 1) { m_nCheck = nCheck; }
    virtual void SetRadio(bool bOn = true)
    {
        m_bRadio = true;
        SetCheck(bOn ? 1 : 0);
    }
    virtual void SetText(const QString& text)
    {
        m_strText = text;
        m_bTextChanged = true;
    }

    UINT m_nID;
    bool m_bEnabled = false;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bRadio = false;
    QString m_strText;
    bool m_bTextChanged = false;
};

// An object that receives commands by id, in place of the platform's
// message maps: handlers are registered by id (or id range) and found by
// OnCmdMsg, which derived classes extend to route further (a view routes
// on to its document, a frame to its active view and the application).
class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // With pCmdUI null: runs the handler of nID. With pCmdUI: lets the
    // handler set the command's state. Returns true when a handler on the
    // route knows the command (and, without pCmdUI, ran it).
    virtual bool OnCmdMsg(UINT nID, CCmdUI* pCmdUI = nullptr) { return DispatchOwnCmdMsg(nID, pCmdUI); }

    // Runs command nID along the route; true when a handler ran.
    virtual bool OnCommand(UINT nID) { return OnCmdMsg(nID, nullptr); }

    // Asks the route whether nID is enabled now (false when nobody handles it).
    bool IsCommandEnabled(UINT nID)
    {
        CCmdUI ui(nID);
        if (!OnCmdMsg(nID, &ui))
            return false;
        return ui.m_bEnableChanged ? ui.m_bEnabled : true;
    }

protected:
    using CommandHandler = std::function<void()>;
    using RangeHandler = std::function<void(UINT nID)>;
    using UpdateHandler = std::function<void(CCmdUI*)>;

    void AddCommand(UINT nID, CommandHandler handler) { m_commands[nID] = std::move(handler); }
    void AddCommandRange(UINT first, UINT last, RangeHandler handler)
    {
        m_commandRanges.push_back({first, last, std::move(handler)});
    }
    void AddUpdateCommandUI(UINT nID, UpdateHandler handler) { m_updates[nID] = std::move(handler); }
    void AddUpdateCommandUIRange(UINT first, UINT last, UpdateHandler handler)
    {
        m_updateRanges.push_back({first, last, std::move(handler)});
    }

    // This object's own handlers only.
    bool DispatchOwnCmdMsg(UINT nID, CCmdUI* pCmdUI)
    {
        if (pCmdUI) {
            if (auto it = m_updates.find(nID); it != m_updates.end()) {
                it->second(pCmdUI);
                return true;
            }
            for (const auto& r : m_updateRanges) {
                if (nID >= r.first && nID <= r.last) {
                    r.handler(pCmdUI);
                    return true;
                }
            }
            if (HasCommandHandler(nID)) {
                pCmdUI->Enable(true);
                return true;
            }
            return false;
        }
        if (auto it = m_commands.find(nID); it != m_commands.end()) {
            // Copy: the handler may replace itself while it runs.
            CommandHandler handler = it->second;
            handler();
            return true;
        }
        for (const auto& r : m_commandRanges) {
            if (nID >= r.first && nID <= r.last) {
                RangeHandler handler = r.handler;
                handler(nID);
                return true;
            }
        }
        return false;
    }

    bool HasCommandHandler(UINT nID) const
    {
        if (m_commands.count(nID))
            return true;
        for (const auto& r : m_commandRanges) {
            if (nID >= r.first && nID <= r.last)
                return true;
        }
        return false;
    }

private:
    template <typename H> struct Range
    {
        UINT first;
        UINT last;
        H handler;
    };

    std::map<UINT, CommandHandler> m_commands;
    std::vector<Range<RangeHandler>> m_commandRanges;
    std::map<UINT, UpdateHandler> m_updates;
    std::vector<Range<UpdateHandler>> m_updateRanges;
};
