#pragma once

#include "data/databaseconnection.h"
#include "platform/childwindow.h"
#include "platform/fill.h"
#include "platform/pagedrowsmodel.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <QString>
#include <QStringList>
#include <vector>

class ListView;
class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The first row of a find or a lookup, read in full before any field changes: setting a field may run a lookup of
// its own on the same connection.
class FoundRow
{
public:
    explicit FoundRow(const ResultSet& rows) : m_rows(rows) {}
    // The row's text of a column (letter case of the name ignored); NULL and a column the row lacks read as empty.
    QString operator[](const QString& column) const;

private:
    ResultSet m_rows;
};

// The first row of a table's rows for which the condition holds (the earliest recorded), or nothing; params bind the
// condition's placeholders. Throws DatabaseError.
std::optional<FoundRow> readFirstRow(DatabaseConnection& db, const QString& table, const QString& condition,
                                     const SqlParams& params);

// The shared behaviour of the stock journals: each SAVE appends a journal row, a picked or found row can only be
// deleted, and the working year in lblyear goes into every new row. Four flags set the buttons (no EDIT);
// the member window supplies its fields, its list, its finds and its SAVE through the hooks below.
class JournalWindow : public ChildWindow
{
    Q_OBJECT
public:
    enum class State
    {
        Idle,
        Adding,
        Picked,      // a journal row was clicked
        Found,       // a find showed its first row
        NothingFound // a find found nothing
    };
    enum class Command
    {
        Add,
        Delete,
        Save,
        Cancel,
        Close
    };
    struct Button
    {
        Command command;
        QString objectName;
        QString caption;
    };

    struct Setup
    {
        QString table;                      // the journal, whose rows DELETE removes by TXTID
        std::vector<Button> buttons;        // left to right
        QString listQuery;                  // FillList's statement; listParams() binds its placeholders
        std::vector<ColumnRef> listColumns; // one per list column; position 0 is the row's ID
        QString findOrder;                  // the ORDER BY of the lists of the rows a find matched
        bool addClearsFields = true;
        bool closeClearsFields = true;
    };

    // Rows of the journal (or of another table a pre-fill reads): a condition whose placeholders params bind.
    struct Match
    {
        QString condition;
        SqlParams params;
    };

    // What a stock movement's transaction found and did.
    enum class StockOutcome
    {
        Failed, // the database failed; nothing was written
        Saved,
        NoProductRow, // the window's text no longer names the product its lookup matched (the user changed it)
        ProductGone,  // another program deleted the product row, or changed the text it was matched by
        NotFinite     // a quantity read or computed is beyond computing with
    };
    struct StockResult
    {
        StockOutcome outcome = StockOutcome::Failed;
        QString newQty;             // the product's quantity after the movement
        QString criticalLevel;      // the critical level it was compared with
        bool belowCritical = false; // the critical level is greater than the new quantity
    };

    // Entry fills still waiting read on the window's connection: they go before it.
    ~JournalWindow() override;

    void Load() override;

    // The commands, as their buttons run them.
    void add();
    virtual void save() = 0;
    void remove();
    void cancel();
    void close();
    void listRowClicked(int row);

    void SetButtonStates(bool add, bool del, bool save, bool cancel);
    void SetFieldStates(const std::vector<bool>& flags);
    void ClearFields();
    virtual void FillList();

protected:
    JournalWindow(const QString& caption, const QStringList& listHeaders, QWidget* parent = nullptr);

    // Lays out the window: the entry block over the list, an optional panel at their right, the buttons below.
    void setUp(const Setup& setup, QWidget* entryBlock, QWidget* sidePanel = nullptr);
    // Puts a widget inside the list's frame, below the list.
    void addBelowList(QWidget* widget);
    // Hides the panel at the right for good; the entries and the list take its room.
    void hideSidePanel();
    const Setup& setup() const { return m_setup; }
    DatabaseConnection& db() { return m_db; }

    void setState(State state);
    // Replaces a list's rows with the given columns of a query's rows (ListView::fill).
    void fillRows(ListView* list, const QString& statement, const std::vector<ColumnRef>& columns,
                  const SqlParams& params = {}, const KeyReader& readKeys = {});
    // Lists the journal rows of a match in the finds' order.
    void fillListMatching(const Match& match);
    // Whether a clicked row of a list is still stored in table. When another program deleted it since the list was
    // filled, the list is filled again by refill, the status bar says why, and false is returned: the click is to
    // change nothing else. A read that fails answers true, leaving the click as it was.
    bool clickedRowStored(ListView* list, int row, const QString& table, const std::function<void()>& refill);
    // Fills the journal list again as it was last filled: the year's rows, or the rows a find or search listed.
    void refillList();

    // The first row of a table's rows that match (readFirstRow on the window's connection).
    std::optional<FoundRow> firstRow(const QString& table, const Match& match)
    {
        return readFirstRow(m_db, table, match.condition, match.params);
    }
    // A find command: with no journal row matching, "No Result found!" and the window back to its nothing-found
    // state with the year's list; else show() copies the first row into the fields, the window takes the found
    // state and lists the rows matched.
    void find(const Match& match, const std::function<void(const FoundRow&)>& show);
    // What a find that found nothing shows and leaves.
    void nothingFound();
    // Runs handler when a mouse button, any button, is pressed on the button: before the click that follows when
    // it is released over the button. A click given from the keyboard runs the click alone.
    void onMousePress(QAbstractButton* button, std::function<void()> handler);

    // A stock movement: the journal row and the product row's new quantity and status, in one transaction.
    struct StockMovement
    {
        QString action;           // names the save in an error report
        QString productId;        // the product row the window's lookup matched (its ID as text)
        QString productColumn;    // the product row must still carry, in this column,
        QString productText;      // the text the window shows for it
        QString matchedText;      // the text the row carried when the window matched it
        QString noProductMessage; // the warning when the window's text is no longer the one matched
        double change = 0;        // added to the product's quantity; negative lowers it
        // The level the new quantity is compared with; nothing: the product row's own critical_level.
        std::optional<QString> criticalLevel;
        // Whether the status is written either way ("need to order" or "on going"), or only "need to order".
        bool writesOnGoing = true;
        std::function<void()> insertJournalRow; // runs on db() inside the transaction
    };
    // Runs the movement and reports what stops it (a database failure, no product row in force, a quantity beyond
    // computing with); true when it was committed. Nothing is written otherwise, and the window keeps its state.
    bool saveStockMovement(const StockMovement& movement, StockResult& result);
    StockResult writeStockMovement(const StockMovement& movement);
    // After a SAVE that committed: the window idle with empty fields and a fresh list.
    void finishSave();

    // FillList's parameters.
    virtual SqlParams listParams() const { return {}; }
    // The controls SetFieldStates sets, in its parameter order, and their flags per state.
    virtual std::vector<QWidget*> stateFields() const = 0;
    virtual std::vector<bool> fieldStates(State state) const = 0;
    // The controls ClearFields empties, in order.
    virtual std::vector<QWidget*> clearedFields() const = 0;
    // The window's own load steps after the list (each in ignore-errors mode), and its refills after CANCEL and
    // after CLOSE.
    virtual void loadFills() {}
    virtual void cancelRefills() {}
    virtual void closeRefills() {}
    virtual QWidget* addFocusField() const { return nullptr; }
    // Copies a clicked journal row into the fields; TXTID already holds its ID. Steps ignore errors.
    virtual void showListRow(int row) = 0;
    // After a SAVE that committed: the window is idle, and ADD starts the next entry.
    void focusAfterSave();

    ListView* ListView1;
    QLineEdit* TXTID;
    QLabel* lblyear;
    QPushButton* cmdadd = nullptr;
    QPushButton* cmddelete = nullptr;
    QPushButton* cmdsave = nullptr;
    QPushButton* CMDCANCEL = nullptr;
    QPushButton* CMDCLOSE = nullptr;

private:
    // CANCEL and CLOSE: the current year, idle states, and the fields and lists as each command leaves them.
    void reset(bool clearFields);

    struct ListFill
    {
        QString statement;
        std::vector<ColumnRef> columns;
        SqlParams params;
        KeyReader readKeys;
    };

    DatabaseConnection m_db;
    Setup m_setup;
    std::optional<ListFill> m_lastListFill; // the journal list's
    QVBoxLayout* m_listLayout = nullptr;
    QGridLayout* m_grid = nullptr;
    QWidget* m_sidePanel = nullptr;
};

class FieldBlock;
// Sets the Tab order to the given sequence.
void setTabChain(std::initializer_list<QWidget*> widgets);
// Adds a labelled field with a button at its right (a FIND) to a block of fields.
void addFieldWithButton(FieldBlock* block, int column, const QString& label, QWidget* field, QPushButton* button);

// The warning when a quantity read or computed is beyond computing with.
extern const QString NotFiniteMessage;
// The warning when another program deleted or changed the product a stock movement was to change.
extern const QString ProductGoneMessage;
// A computed number as text, or nothing when it is not finite.
std::optional<QString> finiteNumberText(double value);
