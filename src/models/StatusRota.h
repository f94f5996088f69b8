#pragma once

// Where a route stands today, read from its runs: no run dated today, today's run open, or
// today's run finished. Computed on every read, never stored.
enum class StatusRota {
    naoIniciada,
    emRota,
    finalizada,
};
