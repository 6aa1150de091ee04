#pragma once

// A bench-only observer compiled into the bench programs, never into Korvane. It hooks itself in
// when the application object is made, so the program under it runs its own start-up unchanged.
// KORVANE_BENCH_MODE selects what it does; without it the program runs as usual.
//   paint:   prints the CLOCK_MONOTONIC time at which the window's first paint has been flushed to
//            the window system, then quits.
//   session: after the first paint waits KORVANE_BENCH_SETTLE_MS (default 3000), prints the PSS of
//            the whole process tree, clicks Button1 with fixed inputs, prints the times from the
//            click to the new result file being in place and (with a browser) to the page with the banner
//            having loaded, waits again, prints the PSS again, then quits.
// Every line it prints starts with "korvane-bench ".
