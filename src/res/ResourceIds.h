#pragma once

// Numeric resource and command ids, shared by every layer.
