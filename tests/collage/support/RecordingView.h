#pragma once

#include <vector>

#include <QVariant>

#include "framework/CView.h"

// A view that writes down every broadcast it receives.
class RecordingView : public CView
{
public:
    struct Update
    {
        CView* sender;
        LPARAM hint;
        QVariant arg;
    };

    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override
    {
        m_updates.push_back({pSender, lHint, hint});
    }

    // The hint codes in order, each with its id argument (-1 without one).
    std::vector<std::pair<int, int>> Codes() const
    {
        std::vector<std::pair<int, int>> codes;
        for (const Update& u : m_updates)
            codes.emplace_back(static_cast<int>(u.hint), u.arg.isValid() ? u.arg.toInt() : -1);
        return codes;
    }

    std::vector<Update> m_updates;
};
