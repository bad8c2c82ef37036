/*
 * Fills an inventory database with invented shop data and two login accounts. A seeded generator
 * drives each draw for the rows, and the choice lists, customers, suppliers, employees and stock
 * must be written before the journals, which pick from the names and articles collected on the
 * way. The same seed gives the same draws, but dates count back from the current day and are
 * written in the default locale, and the passwords come from libsodium, not from the seed. One
 * entry point fills tables that already exist, the other creates the schema around the rows. Both
 * hash the passwords first, do the writing in one transaction and return the logins in plain text,
 * since the database gets only hashes.
 */
#include "demodata.h"

#include "data/databaseconnection.h"
#include "data/passwords.h"
#include "data/schema.h"
#include "data/textrules.h"
#include "data/values.h"
#include "serverdatabase.h"

#include <algorithm>
#include <array>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <sodium.h>
#include <stdexcept>

namespace {

// SplitMix64: tiny, and the same sequence on every platform and library version.
class DemoRandom
{
public:
    // Zero is as good a seed as any other, because the state is advanced before it is mixed.
    explicit DemoRandom(quint64 seed) : m_state(seed) {}
    // The state steps by an odd constant and wraps at 64 bits, so it runs through all 2^64 values
    // before it repeats. The shifts and multiplications only scramble the result and do not feed
    // back into the state.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 1 or less the answer is 0 and no draw is used, so the sequence
    // does not advance.
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(5, 50) is 5 + below(46), so 5 to 50.
    int between(int low, int high) { return low + below(high - low + 1); }
    // below(100) gives 0 to 99, so chance(30) is true for the 30 values 0 to 29.
    bool chance(int percent) { return below(100) < percent; }
    // Returns a reference into the container, which must not be empty and must stay alive and
    // unresized while the result is used. A container with one element uses no draw.
    template <class Container> const auto& pick(const Container& items)
    {
        return items[size_t(below(int(items.size())))];
    }

private:
    quint64 m_state;
};

// The texts are read as Latin-1 when they become a QString, so new entries should stay plain
// ASCII.
struct Category
{
    const char* name;
    const char* codePrefix;
    std::array<const char*, 3> items;
};

// An entry's position also selects its serial counter in writeStock. The prefixes must stay
// different from each other, because a code is made of nothing but prefix and serial.
const std::array<Category, 37> Categories = {{
    {"Abrasives", "ABR", {"Sanding Sheet", "Grinding Disc", "Steel Wool"}},
    {"Adhesives", "ADH", {"Wood Glue", "Epoxy Resin", "Contact Cement"}},
    {"Batteries", "BAT", {"AA Battery Pack", "9V Battery", "Button Cell"}},
    {"Bolts", "BLT", {"Hex Bolt", "Carriage Bolt", "Eye Bolt"}},
    {"Brushes", "BRU", {"Paint Brush", "Wire Brush", "Sweeping Brush"}},
    {"Cables", "CBL", {"Power Cable", "Network Cable", "Extension Lead"}},
    {"Chains", "CHN", {"Steel Chain", "Security Chain", "Chain Link"}},
    {"Cleaning", "CLN", {"Floor Cleaner", "Glass Cleaner", "Degreaser"}},
    {"Connectors", "CON", {"Terminal Block", "Crimp Connector", "Wire Nut"}},
    {"Door Hardware", "DHW", {"Door Hinge", "Door Handle", "Door Stop"}},
    {"Drill Bits", "DRB", {"Masonry Bit", "Wood Bit", "Step Drill"}},
    {"Electrical Fittings", "ELF", {"Wall Socket", "Light Switch", "Junction Box"}},
    {"Fasteners", "FST", {"Cable Tie", "Blind Rivet", "Anchor Plug"}},
    {"Filters", "FLT", {"Air Filter", "Water Filter Cartridge", "Oil Filter"}},
    {"Garden", "GDN", {"Garden Hose", "Pruning Shears", "Plant Pot"}},
    {"Gloves", "GLV", {"Work Gloves", "Nitrile Gloves", "Welding Gloves"}},
    {"Hand Tools", "HTL", {"Claw Hammer", "Screwdriver Set", "Adjustable Wrench"}},
    {"Hooks", "HKS", {"Wall Hook", "S Hook", "Ceiling Hook"}},
    {"Insulation", "INS", {"Pipe Lagging", "Foam Strip", "Insulation Tape"}},
    {"Ladders", "LDR", {"Step Ladder", "Extension Ladder", "Platform Stool"}},
    {"Lamps", "LMP", {"LED Bulb", "Tube Light", "Work Lamp"}},
    {"Locks", "LCK", {"Padlock", "Cylinder Lock", "Cabinet Lock"}},
    {"Lubricants", "LUB", {"Machine Oil", "Silicone Spray", "Grease Cartridge"}},
    {"Measuring", "MSR", {"Tape Measure", "Spirit Level", "Steel Rule"}},
    {"Nails", "NLS", {"Wire Nail", "Masonry Nail", "Panel Pin"}},
    {"Nuts and Washers", "NUT", {"Hex Nut", "Flat Washer", "Lock Nut"}},
    {"Paint", "PNT", {"Wall Paint", "Primer", "Wood Stain"}},
    {"Pipes", "PIP", {"PVC Pipe", "Copper Pipe", "Flexible Hose"}},
    {"Plumbing Fittings", "PLF", {"Elbow Joint", "Tee Joint", "Ball Valve"}},
    {"Power Tools", "PTL", {"Cordless Drill", "Angle Grinder", "Jigsaw"}},
    {"Safety Gear", "SFG", {"Safety Goggles", "Ear Defenders", "Hard Hat"}},
    {"Screws", "SCR", {"Wood Screw", "Drywall Screw", "Machine Screw"}},
    {"Sealants", "SEL", {"Silicone Sealant", "Acrylic Caulk", "Thread Seal Tape"}},
    {"Shelving", "SHV", {"Shelf Bracket", "Shelf Board", "Wall Rail"}},
    {"Storage", "STO", {"Storage Box", "Tool Case", "Parts Organiser"}},
    {"Tapes", "TAP", {"Masking Tape", "Duct Tape", "Electrical Tape"}},
    {"Wheels and Castors", "WHL", {"Swivel Castor", "Fixed Castor", "Barrow Tyre"}},
}};

// The leading space belongs to the entry: writeStock appends it to the item name without a
// separator.
const std::array<const char*, 7> Variants = {"", " Mini", " Plus", " Pro", " Max", " Lite", " XL"};
const std::array<const char*, 10> Grades = {"Standard grade", "Heavy duty", "Economy",     "Professional", "Compact",
                                            "Pack of 10",     "Pack of 25", "Pack of 100", "Single unit",  "Twin pack"};
const std::array<const char*, 9> Finishes = {"zinc plated", "black", "white", "grey",   "stainless",
                                             "galvanised",  "blue",  "red",   "natural"};
const std::array<const char*, 10> AlternateLocations = {"Back Room 1", "Back Room 2",   "Mezzanine", "Yard Shed",
                                                        "Loft",        "Cellar",        "Bay 1",     "Bay 2",
                                                        "Bay 3",       "Counter Drawer"};
const std::array<const char*, 6> Units = {"pcs", "box", "set", "roll", "kg", "m"};

// The two upper levels of the product hierarchy. Sub-products belong to their product, while the
// third level, Assemblies, is shared by all products.
struct Product
{
    const char* name;
    std::array<const char*, 3> subProducts;
};
const std::array<Product, 6> Products = {{
    {"Workbench", {"Frame", "Worktop", "Drawer Unit"}},
    {"Garden Cart", {"Chassis", "Wheel Set", "Tray"}},
    {"Shelving Unit", {"Upright", "Shelf", "Bracing"}},
    {"Tool Cabinet", {"Carcass", "Door", "Drawer"}},
    {"Storage Rack", {"Beam", "Upright Frame", "Deck Panel"}},
    {"Work Trestle", {"Leg", "Crossbar", "Hinge Set"}},
}};
const std::array<const char*, 4> Assemblies = {"Left Hand", "Right Hand", "Fixing Kit", "Spare Set"};

// This list and the others up to CustomerProducts serve twice: write() stores them in their choice
// tables, and the row writers draw from them. A value in a generated row is therefore also present
// in its choice table.
const QStringList Classifications = {"Consumables", "Spare Parts",        "Tools",      "Equipment",
                                     "Fixtures",    "Building Materials", "Electrical", "Plumbing"};
const QStringList ProductLines = {"Fasteners",         "Hand Tools",          "Power Tools",      "Electrical Supplies",
                                  "Plumbing Supplies", "Paints and Coatings", "Safety Equipment", "Garden Supplies"};
const QStringList Positions = {"Store Manager", "Stock Clerk",      "Sales Clerk",        "Cashier",
                               "Driver",        "Warehouse Helper", "Purchasing Officer", "Bookkeeper"};
const QStringList Departments = {"Warehouse", "Sales", "Purchasing", "Accounts", "Delivery", "Administration"};
const QStringList Brands = {"Acornline",  "Bramblewood", "Cobaltix", "Driftmark",
                            "Emberforge", "Fenlow",      "Glaceo",   "Harbourly"};
const QStringList Types = {"Standard", "Deluxe", "Economy", "Heavy Duty", "Compact", "Industrial"};
const QStringList Colors = {"Black", "White", "Grey", "Red", "Blue", "Green", "Yellow", "Silver"};
const QStringList Fabrics = {"Cotton", "Canvas", "Denim", "Nylon", "Polyester", "Leather", "Wool", "Linen"};
const QStringList CustomerProducts = {"Shelving Kit",   "Tool Set",      "Paint Bundle",        "Plumbing Kit",
                                      "Electrical Kit", "Garden Set",    "Fastener Assortment", "Safety Pack",
                                      "Cleaning Kit",   "Lighting Pack", "Door Fitting Set",    "Storage Bundle"};

// There are 25 first names and 21 last names. The two sizes share no factor, so person() repeats a
// pair only after 525 indexes. Changing a size can shorten that cycle.
const std::array<const char*, 25> FirstNames = {
    "Alden", "Brisa", "Corin", "Dessa", "Elian", "Farah", "Gideon", "Halia", "Ivo",  "Junia", "Kellan", "Liora", "Milo",
    "Nessa", "Orrin", "Petra", "Quill", "Rhea",  "Soren", "Talia",  "Ulric", "Vela", "Wren",  "Yarrow", "Zelie"};
const std::array<const char*, 21> LastNames = {"Ashdown", "Brightwater", "Calloway", "Dunmore", "Ellery",  "Fairbank",
                                               "Greaves", "Hollin",      "Ivesley",  "Jarrow",  "Kestrel", "Larkin",
                                               "Merrow",  "Northcott",   "Oakhurst", "Pennock", "Quarrie", "Rowntree",
                                               "Stroud",  "Thornby",     "Vantreel"};
const std::array<const char*, 12> CustomerPlaces = {"Bluefield",   "Cedar Lane", "Harbour View", "Maple Ridge",
                                                    "North Point", "Oakmont",    "Riverside",    "Stonebridge",
                                                    "Sunny Vale",  "Westbrook",  "Hillcrest",    "Lakeshore"};
const std::array<const char*, 7> CustomerKinds = {"Trading",    "Hardware",   "Supplies",   "Builders",
                                                  "Outfitters", "Mercantile", "Home Centre"};
const std::array<const char*, 12> SupplierPlaces = {"Amberline",   "Brookhaven",   "Copperfield",  "Dovetail",
                                                    "Evergrove",   "Foxmere",      "Granite Peak", "Ironwood",
                                                    "Juniper Bay", "Kestrel Hill", "Lindenfall",   "Marrowdale"};
const std::array<const char*, 6> SupplierKinds = {"Manufacturing", "Industries", "Wholesale",
                                                  "Distributors",  "Imports",    "Works"};
const std::array<const char*, 8> Streets = {"Harbour Road", "Mill Lane",     "Station Street", "Orchard Way",
                                            "Church Walk",  "Market Square", "Quarry Road",    "Elm Avenue"};
const std::array<const char*, 6> Towns = {"Ashvale", "Brindlecombe",   "Corrowby",
                                          "Dunmere", "Elsworth Green", "Fenwick Cross"};
const QStringList CreditLimits = {"10000", "25000", "50000", "100000"};
const QStringList Terms = {"COD", "15 days", "30 days", "60 days"};

// A date and time of day as written. UTC spares a time-zone lookup per row and has no daylight-saving gaps.
QDateTime at(const QDate& day, const QTime& time = QTime(0, 0))
{
    return QDateTime(day, time, Qt::UTC);
}

// A stock row that the journals can refer to.
struct Article
{
    QString code;
    QString article;
    QString category;
    // The text that money() made for the stock row, so the journals show the same figure.
    // leadingNumber turns it back into a number for the totals.
    QString sellingPrice;
    // Matches the cost_price of the stock row the article came from. The fallback article at the
    // end of writeStock is the exception: its cost is worked out there and stands in no stock row.
    QString costPrice;
};

// Writes the rows of one run. All methods share one generator, so adding, removing or moving a
// single draw changes every value drawn after it. The name and article lists grow as rows are
// written, and an object is meant for a single call of write().
class DemoWriter
{
public:
    // The day is read once, so a run that passes midnight still counts all its dates from the same
    // day.
    DemoWriter(DatabaseConnection& db, quint64 seed) : m_db(db), m_random(seed), m_today(QDate::currentDate()) {}

    void write(int stockRows);

private:
    void insert(const QString& table, const QStringList& columns, const SqlParams& values);
    void writeChoices(const QString& table, const QString& column, const QStringList& choices);
    void writeCustomers();
    void writeSuppliers();
    void writeEmployees();
    void writeStock(int rows);
    void writeOutGoing(int rows);
    void writeSupplierDeliveries(int rows);
    void writeIncomingAndReturns(int rows);

    QString person(int index) const;
    QString address();
    // Two padded digits give 555-0100 to 555-0199, the block set aside for fictional numbers; a
    // draw of 7 becomes 555-0107.
    QString phone() { return QStringLiteral("555-01%1").arg(m_random.below(100), 2, 10, QLatin1Char('0')); }
    // Prices stay whole cents until this point, so markups and percentages are integer arithmetic.
    QString money(int cents) const { return numberText(cents / 100.0); }
    // A time from 07:00:00 to 18:59:59. The 1 is taken off because between() includes its upper
    // end.
    QDateTime timeOfDay(const QDate& day)
    {
        return at(day, QTime(0, 0).addSecs(m_random.between(7 * 3600, 19 * 3600 - 1)));
    }
    // A day of the journals: from the first of January of last year up to today, so the current year has rows.
    QDate journalDay()
    {
        const QDate first(m_today.year() - 1, 1, 1);
        // The 1 added makes today itself possible. On 1 January after a year of 365 days, daysTo
        // gives 365 and below(366) gives 0 to 365.
        return first.addDays(m_random.below(int(first.daysTo(m_today)) + 1));
    }
    // Needs at least one article, which writeStock guarantees before any journal is written.
    const Article& article() { return m_random.pick(m_articles); }

    // Borrowed, not owned: the connection must outlive the writer.
    DatabaseConnection& m_db;
    DemoRandom m_random;
    const QDate m_today;
    const QLocale m_locale;
    // The three name lists are filled by their own writers and must not be empty when a later
    // writer picks from them.
    QStringList m_customers;
    QStringList m_suppliers;
    QStringList m_employees;
    std::vector<Article> m_articles;
};

// Table and column names go straight into the SQL text, so they must be fixed names from this
// code, while the values are bound as parameters. There must be as many values as columns, in the
// same order.
void DemoWriter::insert(const QString& table, const QStringList& columns, const SqlParams& values)
{
    // The same text each time for one table, so the connection reuses its prepared statement.
    QString marks = QStringLiteral("?");
    // Starts at 1 because the first mark is already there: three columns give "?,?,?".
    for (qsizetype i = 1; i < columns.size(); ++i)
        marks += QStringLiteral(",?");
    m_db.Execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QLatin1Char(',')), marks),
                 values);
}

void DemoWriter::writeChoices(const QString& table, const QString& column, const QStringList& choices)
{
    for (const QString& choice : choices)
        insert(table, {column}, {choice});
}

// The index must not be negative. Both lists wrap separately: index 30 takes first name 5 and last
// name 9.
QString DemoWriter::person(int index) const
{
    return QStringLiteral("%1 %2").arg(QLatin1StringView(FirstNames[size_t(index) % FirstNames.size()]),
                                       QLatin1StringView(LastNames[size_t(index) % LastNames.size()]));
}

QString DemoWriter::address()
{
    // One draw per statement keeps the sequence independent of the compiler's argument order.
    const int number = m_random.between(1, 240);
    const QLatin1StringView street(m_random.pick(Streets));
    const QLatin1StringView town(m_random.pick(Towns));
    // The number is filled in first and leaves the two markers for street and town. The line break
    // is part of the stored address.
    return QStringLiteral("%1 %2\n%3").arg(number).arg(street, town);
}

void DemoWriter::writeCustomers()
{
    // 12 places and 7 kinds: the pairs for the first 84 indexes are all different.
    for (int i = 0; i < 30; ++i) {
        // The 12 and 7 repeat the sizes of the two arrays and must change with them, or an index
        // could run past the end. With 30 customers the names stay all different.
        const QString name = QStringLiteral("%1 %2").arg(QLatin1StringView(CustomerPlaces[size_t(i) % 12]),
                                                         QLatin1StringView(CustomerKinds[size_t(i) % 7]));
        m_customers << name;
        // The elements of a braced list are evaluated from left to right, so the draws inside it
        // have a fixed order. Moved into ordinary function arguments, they would lose that
        // guarantee.
        insert(QStringLiteral("customer_table"),
               {"customer_name", "address", "contact_person", "contact_number", "credit_limit", "terms"},
               {name, address(), person(i + 3), phone(), m_random.pick(CreditLimits), m_random.pick(Terms)});
    }
}

void DemoWriter::writeSuppliers()
{
    // One supplier per place, so the names differ although each kind is used twice. The 12 must
    // not exceed the number of places.
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("%1 %2").arg(QLatin1StringView(SupplierPlaces[size_t(i)]),
                                                         QLatin1StringView(SupplierKinds[size_t(i) % 6]));
        m_suppliers << name;
        insert(QStringLiteral("supplier_table"),
               {"supplier_name", "product_line", "address", "contact_person", "contact_number"},
               {name, ProductLines[i % ProductLines.size()], address(), person(i + 40), phone()});
    }
}

void DemoWriter::writeEmployees()
{
    for (int i = 0; i < 20; ++i) {
        // The step of 7 shares no factor with the 25 first names, so all 20 differ. It does divide
        // the 21 last names, so those only cycle through entries 1, 8 and 15. Some indexes, such
        // as 8, also name a customer's contact person.
        const QString name = person(i * 7 + 1);
        m_employees << name;
        // Between 30 days and about ten years ago, leap days not counted.
        const QDate started = m_today.addDays(-m_random.between(30, 10 * 365));
        insert(
            QStringLiteral("employees_table"), {"employees_name", "position", "department", "date_started"},
            {name, m_random.pick(Positions), m_random.pick(Departments), dateText(at(started, QTime(0, 0)), m_locale)});
    }
}

// Writes the stock rows and collects the articles for the journals. The number of rows must be at
// least 1, because the fallback at the end needs a last item. Customers must already exist.
void DemoWriter::writeStock(int rows)
{
    // The values below match these columns by position, and later steps overwrite them by number,
    // such as values[9] for status. Inserting or moving a column means changing those numbers too.
    const QStringList columns = {"supplier_name", "classification", "code",      "article",        "mktg_price",
                                 "cost_price",    "selling_price",  "qty",       "critical_level", "status",
                                 "Name",          "Description",    "Category",  "Location_store", "Location_Alternate",
                                 "DatenTime",     "InvoiceNo",      "Prod_Name", "Prod_Sub_Name",  "Prod_Sub_Asmbly"};
    // What stays the same when an item is received again; quantity, date, invoice and location are
    // drawn anew for each row.
    struct Item
    {
        QString code, name, description, category;
        int priceCents;
    };
    // About 70 percent of the rows bring a new item, so the limit is reached after some 28,600
    // rows. From then on each row repeats an item.
    constexpr size_t MaxItems = 20000;
    std::vector<Item> items;
    // One counter per category, starting at zero and raised before use, so the first abrasive is
    // ABR-00001. With at most 20000 items, five digits are enough.
    std::array<int, Categories.size()> serials{};
    m_articles.reserve(size_t(std::min(rows, 5000)));

    for (int row = 0; row < rows; ++row) {
        // Some receipts are of an item received before: same code, name and price, a row of its own. A shop
        // carries some thousands of items, so huge tables repeat them.
        const bool newItem = items.empty() || (!m_random.chance(30) && items.size() < MaxItems);
        // The first row is new without a draw, as there is nothing to repeat. Later the chance is
        // drawn before the limit is tested, so a full list still uses that draw.
        if (newItem) {
            const size_t c = size_t(m_random.below(int(Categories.size())));
            const Category& category = Categories[c];
            const QString code = QStringLiteral("%1-%2")
                                     .arg(QLatin1StringView(category.codePrefix))
                                     .arg(++serials[c], 5, 10, QLatin1Char('0'));
            QString name = QString::fromLatin1(m_random.pick(category.items));
            name += QLatin1StringView(m_random.pick(Variants));
            const QLatin1StringView grade(m_random.pick(Grades));
            const QLatin1StringView finish(m_random.pick(Finishes));
            items.push_back({code, name, QStringLiteral("%1, %2").arg(grade, finish),
                             QString::fromLatin1(category.name), m_random.between(50, 25000)});
        }
        // The reference stays valid for the rest of this pass because items grows only in the
        // branch above.
        const Item& item = newItem ? items.back() : m_random.pick(items);

        const int qty = m_random.between(0, 400);
        // From 0 to 729 days back, so the receipts cover the last two years including today.
        const QDateTime received = timeOfDay(m_today.addDays(-m_random.below(730)));
        // The plain form of a row. The null entries are the columns that only article rows or
        // hierarchy rows fill in below. The first value, for supplier_name, is drawn from the
        // customers.
        SqlParams values = {
            m_random.pick(m_customers),
            SqlParam::null(),
            item.code,
            SqlParam::null(),
            SqlParam::null(),
            SqlParam::null(),
            money(item.priceCents),
            numberText(qty),
            SqlParam::null(),
            StatusOnGoing,
            item.name,
            item.description,
            item.category,
            QStringLiteral("Rack %1-%2")
                .arg(QChar(u'A' + m_random.below(8)))
                .arg(m_random.between(1, 20), 2, 10, QLatin1Char('0')),
            QString::fromLatin1(m_random.pick(AlternateLocations)),
            dateText(received, m_locale),
            QStringLiteral("INV-%1-%2")
                .arg(received.date().year())
                .arg(m_random.between(1, 99999), 5, 10, QLatin1Char('0')),
            SqlParam::null(),
            SqlParam::null(),
            SqlParam::null(),
        };
        // A third of the rows are also kept as articles with prices and a re-order level; a few of those have
        // fallen below it.
        if (m_random.chance(33)) {
            const int critical = m_random.between(5, 50);
            // One article row in five gets a quantity from 0 to critical - 1, which is certain to
            // be below the level. The others keep qty, which can also happen to be lower.
            const int articleQty = m_random.chance(20) ? m_random.below(critical) : qty;
            // 55 to 80 percent of the selling price, cut down to whole cents: 1999 cents at 60
            // percent give 1199. The largest product, 25000 * 80, is far inside the range of int.
            const QString cost = money(item.priceCents * m_random.between(55, 80) / 100);
            values[1] = m_random.pick(Classifications);
            values[3] = item.name;
            // Ten percent above the selling price, again cut down: 1999 cents become 2198.
            values[4] = money(item.priceCents * 11 / 10);
            values[5] = cost;
            values[7] = numberText(articleQty);
            values[8] = numberText(critical);
            // Compares the quantity actually stored, so status and figures always agree. A
            // quantity equal to the level does not count as low: with a level of 30, 29 must be
            // ordered and 30 not.
            values[9] = articleQty < critical ? StatusNeedToOrder : StatusOnGoing;
            // Beyond 5000 articles the rows are still written, but the journals no longer refer to
            // them. An item received repeatedly can be listed more than once, each time with its
            // own cost.
            if (m_articles.size() < 5000)
                m_articles.push_back({item.code, item.name, item.category, money(item.priceCents), cost});
        }
        // A quarter of the rows belong to the three-level product hierarchy of the inquiry.
        if (m_random.chance(25)) {
            // The sub-product is taken from the product just drawn, so the two upper levels always
            // fit together.
            const Product& product = m_random.pick(Products);
            values[17] = QString::fromLatin1(product.name);
            values[18] = QString::fromLatin1(m_random.pick(product.subProducts));
            values[19] = QString::fromLatin1(m_random.pick(Assemblies));
        }
        insert(QStringLiteral("product_table"), columns, values);
    }
    if (m_articles.empty()) // too few rows to have drawn an article: let the journals refer to the last item
        m_articles.push_back({items.back().code, items.back().name, items.back().category,
                              money(items.back().priceCents), money(items.back().priceCents * 7 / 10)});
}

// The customer goes into the supplier_name column here. The article supplies only its category,
// and the product is drawn separately, so the two need not match.
void DemoWriter::writeOutGoing(int rows)
{
    for (int i = 0; i < rows; ++i) {
        const QDateTime when = timeOfDay(journalDay());
        // dr_number, unit and article stay NULL, as in every row the program writes.
        insert(QStringLiteral("OutGoing_Delivery"),
               {"year_today", "dated_on", "supplier_name", "Category", "Product", "qty", "checked_by"},
               {QString::number(when.date().year()), dateText(when, m_locale), m_random.pick(m_customers),
                article().category, m_random.pick(CustomerProducts), numberText(m_random.between(1, 25)),
                m_random.pick(m_employees)});
    }
}

void DemoWriter::writeSupplierDeliveries(int rows)
{
    for (int i = 0; i < rows; ++i) {
        const QDateTime when = timeOfDay(journalDay());
        // A reference into m_articles, which no longer grows once the journals are being written.
        const Article& a = article();
        // Kept in a variable because the total needs it again: 20 pieces at 11.99 make 239.8.
        const int qty = m_random.between(5, 200);
        insert(QStringLiteral("supplier_delivery_table"),
               {"year_today", "dated_on", "supplier_name", "dr_number", "qty", "unit", "article", "cost_price",
                "total_amount", "checked_by"},
               {QString::number(when.date().year()), dateText(when, m_locale), m_random.pick(m_suppliers),
                QStringLiteral("DR-%1").arg(m_random.between(1, 999999), 6, 10, QLatin1Char('0')), numberText(qty),
                QString::fromLatin1(m_random.pick(Units)), a.article, a.costPrice,
                numberText(qty * leadingNumber(a.costPrice)), m_random.pick(m_employees)});
    }
}

void DemoWriter::writeIncomingAndReturns(int rows)
{
    const QStringList incomingColumns = {"invoice_no",  "year_today", "dated_on",   "customer_name", "serial_no",
                                         "quantity",    "brand_name", "type",       "color",         "fabric",
                                         "description", "unit_price", "total_price"};
    const QStringList returnColumns = {"year_today", "dated_on", "customer_name", "sales_ret_no",   "qty",
                                       "article",    "amount",   "total_amount",  "reference_dr_ps"};
    // Return numbers count up without gaps from SR-00001, unlike the invoice numbers, which are
    // drawn and may repeat.
    int returns = 0;
    for (int i = 0; i < rows; ++i) {
        const QDate day = journalDay();
        const Article& a = article();
        // Customer, quantity and invoice are kept in variables because a return of this delivery
        // must repeat or respect them.
        const QString customer = m_random.pick(m_customers);
        const int quantity = m_random.between(1, 40);
        const QString invoice = QStringLiteral("SI-%1").arg(m_random.between(1, 99999), 5, 10, QLatin1Char('0'));
        // These journals store the short date without a time of day.
        insert(QStringLiteral("incoming_delivery_table"), incomingColumns,
               {invoice, QString::number(day.year()), dateText(at(day, QTime(0, 0)), m_locale), customer, a.code,
                numberText(quantity), m_random.pick(Brands), m_random.pick(Types), m_random.pick(Colors),
                m_random.pick(Fabrics), a.article, a.sellingPrice,
                numberText(quantity * leadingNumber(a.sellingPrice))});
        // About one delivery in five comes partly back, later in the same year.
        if (i % 5 == 0) {
            // Cut off at the end of the delivery's year: 28 December plus 10 days becomes 31
            // December.
            const QDate back = std::min(day.addDays(m_random.between(1, 20)), QDate(day.year(), 12, 31));
            // Cut off at today as well. As the delivery day is never after today, the return
            // cannot fall before the delivery, though it can fall on the same day.
            const QDate returned = std::min(back, m_today);
            // Never more than was delivered. The return refers to its delivery through the invoice
            // number in the last column.
            const int qty = m_random.between(1, quantity);
            insert(QStringLiteral("customer_return_table"), returnColumns,
                   {QString::number(returned.year()), dateText(at(returned, QTime(0, 0)), m_locale), customer,
                    QStringLiteral("SR-%1").arg(++returns, 5, 10, QLatin1Char('0')), numberText(qty), a.article,
                    a.sellingPrice, numberText(qty * leadingNumber(a.sellingPrice)), invoice});
        }
    }
}

// The order matters from the customers on: stock draws from customers, and the journals draw from
// customers, suppliers, employees and the articles of writeStock.
void DemoWriter::write(int stockRows)
{
    writeChoices(QStringLiteral("classification_table"), QStringLiteral("classification"), Classifications);
    writeChoices(QStringLiteral("productline_tbl"), QStringLiteral("product_line"), ProductLines);
    writeChoices(QStringLiteral("position_table"), QStringLiteral("position"), Positions);
    writeChoices(QStringLiteral("department_table"), QStringLiteral("department"), Departments);
    writeChoices(QStringLiteral("brand_name_table"), QStringLiteral("brand_name"), Brands);
    writeChoices(QStringLiteral("type_table"), QStringLiteral("type"), Types);
    writeChoices(QStringLiteral("color_table"), QStringLiteral("color"), Colors);
    writeChoices(QStringLiteral("fabric_table"), QStringLiteral("fabric"), Fabrics);
    writeChoices(QStringLiteral("Customer_Product"), QStringLiteral("Product_Name"), CustomerProducts);
    writeCustomers();
    writeSuppliers();
    writeEmployees();
    writeStock(stockRows);

    // A tenth of the stock rows, but at least 25: 100 stock rows give 25 per journal, 5000 give
    // 500. Returns come to a fifth of that.
    const int journalRows = std::max(25, stockRows / 10);
    writeOutGoing(journalRows);
    writeSupplierDeliveries(journalRows);
    writeIncomingAndReturns(journalRows);
}

} // namespace

QString generatePassword(int length)
{
    // Calling this again is harmless: sodium_init returns 1 when the library is already set up,
    // and only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    // Leaves out i, l, o, I, O, 0 and 1, which are easily misread when a password is copied by
    // hand.
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    // sizeof counts the closing null character, hence the 1 taken off; 55 characters remain.
    // randombytes_uniform picks each with equal probability. A length of 0 gives an empty
    // password.
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return password;
}

namespace {

// The two lists run in parallel: hashes[i] belongs to logins[i].
struct Accounts
{
    std::vector<DemoLogin> logins;
    QStringList hashes;
};

// Hashing is slow on purpose; it is done before the write transaction starts.
Accounts newAccounts()
{
    Accounts accounts;
    accounts.logins = {{QStringLiteral("admin"), QStringLiteral("Administrator"), generatePassword()},
                       {QStringLiteral("staff"), QStringLiteral("Staff"), generatePassword()}};
    // Appends in the order of the logins, which is what keeps the two lists in step.
    for (const DemoLogin& login : accounts.logins)
        accounts.hashes << HashPassword(login.password);
    return accounts;
}

// Accounts and rows, inside the caller's transaction.
void writeRows(DatabaseConnection& db, int stockRows, quint64 seed, const Accounts& accounts)
{
    // Only the hash goes into the password column; the plain text stays in the logins handed back
    // to the caller.
    for (size_t i = 0; i < accounts.logins.size(); ++i)
        db.Execute(QStringLiteral("INSERT INTO security_tbl (user_name, password, position) VALUES (?, ?, ?)"),
                   {accounts.logins[i].userName, accounts.hashes[qsizetype(i)], accounts.logins[i].position});
    DemoWriter(db, seed).write(stockRows);
    // As the program stores them at each save.
    if (hasDateKeyTable(db))
        storeDateKeys(db);
}

} // namespace

// Creates no tables, so the schema must already be there. The logins are returned only after the
// transaction call has come back without an exception.
std::vector<DemoLogin> writeDemoData(DatabaseConnection& db, int stockRows, quint64 seed)
{
    const Accounts accounts = newAccounts();
    db.transaction([&] { writeRows(db, stockRows, seed, accounts); });
    return accounts.logins;
}

// Creates the schema and fills it in the same transaction. The statements are run in two passes,
// split by isMadeBeforeRows, with the rows written in between.
std::vector<DemoLogin> createDemoDatabase(DatabaseConnection& db, const QString& where, int stockRows, quint64 seed)
{
    const Accounts accounts = newAccounts();
    const QStringList statements = schemaStatementsFor(db);
    db.transaction([&] {
        // Comes before the first schema statement, because afterwards the tables created here
        // would be found.
        requireNoInventoryTables(db, where);
        // This pass and the one after the rows test opposite conditions, so each statement runs
        // exactly once and keeps its order within its pass.
        for (const QString& statement : statements)
            if (isMadeBeforeRows(statement))
                db.Execute(statement);
        writeRows(db, stockRows, seed, accounts);
        // One sorted build per index is much faster than keeping every index up to date row by row.
        for (const QString& statement : statements)
            if (!isMadeBeforeRows(statement))
                db.Execute(statement);
    });
    // The caller has to pass these passwords on, as they cannot be read back from the stored
    // hashes.
    return accounts.logins;
}
