#pragma once

class AppContext;

// Compiles every QML file of the application, loads the window offscreen and
// waits for the first navigation. Prints each QML error; 0 when there was none.
int runSelfTest(AppContext& context);
