#pragma once

#include <utility>
#include <vector>

#include <QVariant>

#include "framework/CView.h"

namespace support {

// A view that writes down every broadcast of its document: the sender, the
// hint code and the hint's payload. User-interface thread.
class RecordingView : public CView
{
public:
    struct Call
    {
        CView* sender;
        LPARAM hint;
        QVariant object;
    };

    void OnUpdate(CView* pSender, LPARAM lHint, const QVariant& hint) override
    {
        calls.push_back({pSender, lHint, hint});
    }

    // The hint codes in order.
    std::vector<int> Hints() const
    {
        std::vector<int> hints;
        for (const Call& c : calls)
            hints.push_back(static_cast<int>(c.hint));
        return hints;
    }

    std::vector<CView*> Senders() const
    {
        std::vector<CView*> senders;
        for (const Call& c : calls)
            senders.push_back(c.sender);
        return senders;
    }

    // The hint codes in order, each with its id payload (-1 without one).
    std::vector<std::pair<int, int>> Codes() const
    {
        std::vector<std::pair<int, int>> codes;
        for (const Call& c : calls)
            codes.emplace_back(static_cast<int>(c.hint), c.object.isValid() ? c.object.toInt() : -1);
        return codes;
    }

    std::vector<Call> calls;
};

} // namespace support
