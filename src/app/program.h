#pragma once

class QApplication;

// Runs the program: the login, then the main window until log off. Returns the exit status, not 0 when the
// database cannot be opened. Every window is gone when it returns.
int runProgram(QApplication& app);
