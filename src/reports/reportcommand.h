#pragma once

#include "reports/reportpaginator.h"

class DatabaseConnection;
class QWidget;
class ReportPreviewWindow;

// The sheet a new preview starts on: the default printer's paper, else Letter where the regional measurement
// system is the US one and A4 elsewhere; upright.
PageSetup defaultPageSetup();

// The report command of the main window, in ignore-errors mode: closes the connection's result set, reads the
// report's keys through it (its rows are read through it as the pages need them: the connection must outlive the
// window), and shows them in the report's own preview window, owned by `owner`: the one already
// open, refreshed, or a new one. A read that fails shows no window and says nothing (an empty report would read as
// a table without rows). Returns the window shown, or nullptr.
ReportPreviewWindow* runReport(DatabaseConnection& db, const ReportLayout& layout, QWidget* owner);
