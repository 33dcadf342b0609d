/*
 * Keeps one process-wide pointer to the registered frame; Unregister clears it only when that same
 * frame asks, so a newer registration stays.
 */
#include "common/IFrameServices.h"

namespace {
IFrameServices* g_services = nullptr; // not owned; user-interface thread only
}

void IFrameServices::Register(IFrameServices* services)
{
    g_services = services;
}

void IFrameServices::Unregister(IFrameServices* services)
{
    if (g_services == services)
        g_services = nullptr;
}

IFrameServices* IFrameServices::Get()
{
    return g_services;
}
