// stockmere-make-fixture: writes a large, realistic FMDB.db for benchmarks.
//
// Everything comes from one seeded generator and a fixed end date, so the same
// options always give the same file, whatever the clock or the time zone says.

#include "database/local_database.h"
#include "database/schema.h"
#include "database/table_names.h"
#include "features/warehouse/data/spec_params.h"
#include "features/warehouse/models/warehouse_records.h"
#include "utils/number_text.h"
#include "utils/smr_time.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using NumberText::averageCostText;
using NumberText::formattedNumber;
using NumberText::formattedQuantity;
using NumberText::plainNumber;
using NumberText::roundMoney;
using NumberText::roundQuantity;

// One day is 24 × 3,600,000 ms. Every moment here is a single count of milliseconds, so ms /
// kDayMs gives the day number and ms % kDayMs the time within that day.
constexpr std::int64_t kDayMs = 86'400'000;
const QDate kEndDate(2026, 12, 1); // the history ends here, at midnight
// With the end at 2026-12-01 this is 2023-12-01, and the history covers 1096 days because February
// 2024 has 29. It is initialised from kEndDate, so it has to stay below it in this file.
const QDate kStartDate = kEndDate.addYears(-3);

// ---------------------------------------------------------------- options

struct Options {
    // Left empty it means that no directory was given, and parseOptions then fails.
    QString outDir;
    int goods = 20'000;
    int records = 500'000;
    int images = 5'000;
    int kinds = 120;
    // Multiplied and offset per warehouse and per archive, so one number on the command line
    // starts several separate random streams.
    std::uint64_t seed = 20'261'201;
    int archives = 0;
    bool force = false;
};

// Goes to stderr. main calls it for each parse that gives no options, --help included, and then
// exits with 2.
void usage()
{
    std::cerr << "usage: stockmere-make-fixture OUT_DIR [--small] [--goods N] [--records N] [--images N]\n"
                 "                              [--kinds N] [--seed N] [--archives N] [--force]\n"
                 "  Writes OUT_DIR/FMDB.db: warehouse 1 with N goods and N stock-in plus N stock-out\n"
                 "  records, warehouses 2 and 3 with a tenth and a fortieth of that.\n"
                 "  defaults: --goods 20000 --records 500000 --images 5000 --kinds 120\n"
                 "  --small:  --goods 2000 --records 20000 --images 500\n"
                 "  --archives N: also write fmdb_archive_1.db … _N.db beside it, each with as many older\n"
                 "            warehouse-1 stock-in and stock-out records (archive N the newest)\n"
                 "  --force:  replace an existing FMDB.db\n";
}

// Returns no options for help, a missing or malformed number, an unknown argument, a second
// directory or no directory at all. The four sizes that --small may compete with are first held in
// optionals and are applied after the loop.
std::optional<Options> parseOptions(int argc, char** argv)
{
    Options options;
    std::optional<long long> goods, records, images, kinds;
    bool small = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the argument after the option. It captures i by reference, so ++i also makes
        // the main loop skip the value. It fails when there is no next argument, when text is left
        // over ("12x" stops at the x) and for negative numbers; target is then unchanged.
        auto number = [&](std::optional<long long>& target) {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            const long long value = std::strtoll(argv[++i], &end, 10);
            if (!end || *end || value < 0)
                return false;
            target = value;
            return true;
        };
        if (arg == "--small") {
            small = true;
        } else if (arg == "--force") {
            options.force = true;
        } else if (arg == "--goods") {
            if (!number(goods))
                return std::nullopt;
        } else if (arg == "--records") {
            if (!number(records))
                return std::nullopt;
        } else if (arg == "--images") {
            if (!number(images))
                return std::nullopt;
        } else if (arg == "--kinds") {
            if (!number(kinds))
                return std::nullopt;
        } else if (arg == "--archives") {
            // No preset touches the archive count or the seed, so both can go straight into
            // options without waiting for the end of the loop.
            std::optional<long long> archives;
            if (!number(archives))
                return std::nullopt;
            options.archives = int(*archives);
        } else if (arg == "--seed") {
            std::optional<long long> seed;
            if (!number(seed))
                return std::nullopt;
            options.seed = std::uint64_t(*seed);
        } else if (arg == "-h" || arg == "--help") {
            return std::nullopt;
        } else if (!arg.empty() && arg[0] != '-' && options.outDir.isEmpty()) {
            // Taken once, as the branch requires outDir to be still empty. A second plain argument
            // therefore falls through to the error below.
            options.outDir = QString::fromLocal8Bit(arg.c_str());
        } else {
            std::cerr << "unknown argument: " << arg << "\n";
            return std::nullopt;
        }
    }
    if (options.outDir.isEmpty())
        return std::nullopt;
    // The preset leaves the number of kinds, the seed and the archives at their values.
    if (small) {
        options.goods = 2'000;
        options.records = 20'000;
        options.images = 500;
    }
    // Explicit sizes win over the preset, whatever their order.
    if (goods)
        options.goods = int(*goods);
    if (records)
        options.records = int(*records);
    if (images)
        options.images = int(*images);
    // At least one kind must exist: with an empty m_kinds, skewed() would return -1 and makeGoods
    // would index outside the list.
    if (kinds)
        options.kinds = int(std::max(1LL, *kinds));
    return options;
}

// ---------------------------------------------------------------- randomness

// Own distributions on top of mt19937_64: the standard ones differ between
// standard libraries, and the fixture must not.
class Random {
public:
    // The C++ standard fixes the output of mt19937_64 for a given seed, so the sequence is the
    // same on each platform. Since all values come from one sequence, an added, removed or
    // reordered draw changes everything generated after it.
    explicit Random(std::uint64_t seed) : m_engine(seed) {}

    // Keeps the top 53 of 64 bits, as many as a double holds exactly. The largest result is (2^53
    // - 1) / 2^53, so 1.0 cannot occur and below(n) stays under n.
    double unit() { return double(m_engine() >> 11) * 0x1.0p-53; } // [0, 1)
    // For n = 10 a unit() of 0.37 gives 3. With n of 1 or less it returns 0 without drawing, so
    // the engine does not advance.
    std::int64_t below(std::int64_t n) { return n <= 1 ? 0 : std::int64_t(unit() * double(n)); }
    // Both ends are included: between(2, 6) is 2 + below(5), that is 2 to 6. If hi lies below lo,
    // the result is lo.
    std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }
    double real(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    // Spreads values evenly over ratios instead of differences: between 1 and 100, half of the
    // results lie below 10. That gives many cheap goods and few dear ones. lo must be above zero
    // for the logarithm.
    double logUniform(double lo, double hi) { return std::exp(real(std::log(lo), std::log(hi))); }
    // Index in [0, n) where low indices are far more likely (popular goods, main suppliers).
    std::int64_t skewed(std::int64_t n, double power) { return std::min<std::int64_t>(n - 1, std::int64_t(double(n) * std::pow(unit(), power))); }
    // The list must not be empty, because below(0) returns 0 and would address a first element
    // that is not there.
    template <typename T> const T& pick(const std::vector<T>& items) { return items[std::size_t(below(std::int64_t(items.size())))]; }
    // Fisher–Yates from the back: the last open position swaps with any position up to and
    // including itself. Lists of zero or one element are left alone and use no draws.
    template <typename T> void shuffle(std::vector<T>& items)
    {
        for (std::size_t i = items.size(); i > 1; --i)
            std::swap(items[i - 1], items[std::size_t(below(std::int64_t(i)))]);
    }

private:
    // The whole state of the generator. Assigning a new Random, as writeArchive does, restarts the
    // stream from another seed.
    std::mt19937_64 m_engine;
};

// ---------------------------------------------------------------- time stamps

// Times are naive local times: milliseconds since kStartDate 00:00. They are
// written with the application's text forms; a self-check compares them with
// SmrTime once at start-up.
class TimeText {
public:
    // `start` is day 0; archives shift it back by whole spans.
    explicit TimeText(QDate start = kStartDate) : m_start(start)
    {
        // 1096 + 800 gives 1896 prepared days. The latest index needed is an expiry: a batch from
        // day 1095 with a shelf life of 365 days reaches 1460. A longer history or shelf life must
        // still fit, as the lookups below do not check their index.
        const int days = int(kStartDate.daysTo(kEndDate)) + 800; // room for expiry dates
        // Both date forms are built once per day here, so writing a record's time costs a table
        // lookup and one snprintf instead of calendar arithmetic.
        for (int d = 0; d < days; ++d) {
            const QDate date = start.addDays(d);
            char dash[16];
            char dot[16];
            // Month and day are padded to two digits. With four-digit years the texts then sort in
            // time order.
            std::snprintf(dash, sizeof dash, "%d-%02d-%02d", date.year(), date.month(), date.day());
            std::snprintf(dot, sizeof dot, "%d.%02d.%02d", date.year(), date.month(), date.day());
            m_dash.emplace_back(dash);
            m_dot.emplace_back(dot);
        }
    }

    // 1096 days × 86,400,000 ms = 94,694,400,000 ms, which needs 64 bits. It does not depend on
    // m_start, so an archive with an earlier start covers the same number of days.
    static std::int64_t span() { return kStartDate.daysTo(kEndDate) * kDayMs; }

    // ms must be zero or more and fall on a prepared day. For example 50,202,045 is day 0 with 13
    // h, 56 min, 42 s and 45 ms, so from the default start it becomes "2023-12-01 13:56:42.045".
    std::string recordTime(std::int64_t ms) const
    {
        const std::int64_t inDay = ms % kDayMs;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s %02d:%02d:%02d.%03d", m_dash[std::size_t(ms / kDayMs)].c_str(),
                      int(inDay / 3'600'000), int(inDay / 60'000 % 60), int(inDay / 1000 % 60), int(inDay % 1000));
        return buffer;
    }

    // The dotted form stops at the minute and cuts off the rest instead of rounding: the moment
    // above becomes "2023.12.01 13:56".
    std::string storageTime(std::int64_t ms) const
    {
        const std::int64_t inDay = ms % kDayMs;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%s %02d:%02d", m_dot[std::size_t(ms / kDayMs)].c_str(),
                      int(inDay / 3'600'000), int(inDay / 60'000 % 60));
        return buffer;
    }

    // Expiry as the date pickers write it: "2026.05.03 00:00".
    std::string expiryText(std::int64_t day) const { return m_dot[std::size_t(day)] + " 00:00"; }

    // "2023-12-01 13:56:42.045" becomes "20231201135642045". The milliseconds stay in, and
    // writeBatches relies on them to tell batches of the same goods apart.
    static std::string digits(const std::string& recordTime)
    {
        std::string out;
        for (const char c : recordTime) {
            if (c >= '0' && c <= '9')
                out += c;
        }
        return out;
    }

    // Formats three moments here and through SmrTime, and fails on the first difference. main
    // calls it before it touches any file.
    bool matchesApplication() const
    {
        // Day 0 checks a two-digit month, day 400 (2025-01-04 from the default start) the padding
        // of month and day, and the odd milliseconds check the three-digit fraction. The explicit
        // int64_t on the first value is needed because a braced list in a range-for must hold
        // elements of one type.
        for (const std::int64_t ms : {std::int64_t(12) * 3'600'000 + 7'002'045, 400 * kDayMs + 15 * 3'600'000 + 59'999,
                                      1000 * kDayMs + 9 * 3'600'000 + 1}) {
            const QDateTime local(m_start.addDays(ms / kDayMs), QTime::fromMSecsSinceStartOfDay(int(ms % kDayMs)));
            if (SmrTime::recordTime(local).toStdString() != recordTime(ms)
                || SmrTime::storageTime(local).toStdString() != storageTime(ms))
                return false;
        }
        return true;
    }

private:
    QDate m_start;
    // Indexed by days since m_start, as is m_dot.
    std::vector<std::string> m_dash;
    std::vector<std::string> m_dot;
};

// A moment during opening hours (08:00–22:00) of the given day.
std::int64_t shopMoment(Random& random, std::int64_t day)
{
    // 14 hours are 50,400,000 ms, and below() excludes that bound, so the latest moment is
    // 21:59:59.999 of the same day.
    return day * kDayMs + 8 * 3'600'000 + random.below(14 * 3'600'000);
}

// ---------------------------------------------------------------- vocabulary

const std::vector<std::string> kKindBases = {
    "饮料", "零食", "乳制品", "粮油", "调味品", "方便食品", "酒水", "日化", "纸品", "个护",
    "文具", "小家电", "家居", "厨具", "服装", "鞋靴", "手机数码", "电脑配件", "母婴", "宠物用品",
    "生鲜", "冷冻食品", "烘焙", "糖果", "茶叶", "咖啡冲饮", "保健品", "五金", "灯具", "玩具",
    "运动户外", "箱包", "床上用品", "清洁用品", "汽车用品", "办公用品", "图书", "花卉", "水果", "蔬菜"};
// Used by makeKinds once the base names run out: 40 bases times 6 variants give 240 kinds before
// it has to number them.
const std::vector<std::string> kKindVariants = {"", "·进口", "·散装", "·礼盒", "·特价", "·批发"};
// Kinds some goods carry although the kind list lacks them.
const std::vector<std::string> kStrayKinds = {"未分类", "临时商品", "旧款清仓", "赠品", "样品"};

// Words are chosen by position and list length. Adding, removing or moving one in any of these
// lists changes the fixture that a given seed produces.
const std::vector<std::string> kBrands = {
    "康师傅", "统一", "农夫山泉", "娃哈哈", "蒙牛", "伊利", "旺旺", "达利园", "好丽友", "三只松鼠",
    "良品铺子", "百草味", "海天", "李锦记", "老干妈", "金龙鱼", "鲁花", "福临门", "五粮液", "青岛",
    "雪花", "百威", "可口可乐", "百事", "元气森林", "维达", "清风", "心相印", "蓝月亮", "立白",
    "汰渍", "舒肤佳", "高露洁", "云南白药", "得力", "晨光", "南孚", "公牛", "美的", "苏泊尔"};
const std::vector<std::string> kProducts = {
    "红烧牛肉面", "矿泉水", "纯牛奶", "酸奶", "苏打饼干", "薯片", "瓜子", "坚果", "酱油", "陈醋",
    "食用油", "大米", "面粉", "挂面", "火腿肠", "午餐肉", "啤酒", "白酒", "可乐", "橙汁",
    "绿茶", "乌龙茶", "苏打水", "气泡水", "抽纸", "卷纸", "湿巾", "洗衣液", "洗洁精", "香皂",
    "牙膏", "牙刷", "洗发水", "沐浴露", "中性笔", "笔记本", "电池", "插线板", "电饭煲", "保温杯",
    "巧克力", "软糖", "果冻", "蛋糕", "吐司", "燕麦粥", "八宝粥", "辣条", "海苔", "牛肉干",
    "鸡爪", "豆干", "蜂蜜", "速溶咖啡", "奶粉", "麦片", "花生油", "调和油", "蚝油", "鸡精"};
const std::vector<std::string> kPacks = {
    "100g", "250g", "500g", "1kg", "5kg", "330ml", "500ml", "1.5L", "550ml", "6连包",
    "12包装", "24瓶装", "家庭装", "经济装", "特大号", "小号", "中号", "礼盒装", "袋装", "桶装"};
// Goods that carry an expiry date.
const std::vector<std::string> kFoods = {
    "纯牛奶", "酸奶", "鲜牛奶", "面包", "吐司", "蛋糕", "月饼", "火腿肠", "午餐肉", "卤蛋",
    "鸡爪", "豆干", "果冻", "橙汁", "啤酒", "八宝粥", "速冻水饺", "汤圆", "冰淇淋", "奶酪"};
const std::vector<std::string> kBulkFoods = {"散装大米", "五花肉", "鸡蛋", "苹果", "香蕉", "土豆", "西红柿", "黄瓜",
                                             "花生米", "红枣", "核桃", "绿豆", "黄豆", "白糖", "红糖", "茶叶蛋"};
// Combined with the 16 bulk foods this allows just 256 different names for weighed goods. The
// default first warehouse has about 1,400 of them, so many end up with a numbered name.
const std::vector<std::string> kOrigins = {"东北", "山东", "新疆", "云南", "海南", "四川", "福建", "河南",
                                           "本地", "有机", "精选", "特级", "一级", "农家", "散称", "鲜"};

const std::vector<std::string> kApparelBrands = {"优衣库", "海澜之家", "李宁", "安踏", "特步", "森马",
                                                 "以纯", "太平鸟", "波司登", "回力", "361度", "鸿星尔克"};
// makeSpec recognises footwear by the character 鞋 in these names and then uses kShoeSizes. A new
// kind of shoe has to contain it to get shoe sizes.
const std::vector<std::string> kApparel = {"圆领T恤", "运动裤", "连帽卫衣", "羽绒服", "跑步鞋", "帆布鞋", "衬衫", "牛仔裤",
                                           "夹克", "连衣裙", "半身裙", "短裤", "棉袜", "棒球帽", "双肩包", "棉服",
                                           "毛衣", "针织衫", "风衣", "休闲鞋", "拖鞋", "篮球鞋", "POLO衫", "打底衫", "西裤"};
const std::vector<std::string> kColors = {"黑色", "白色", "灰色", "藏青", "红色", "卡其", "军绿", "米白", "浅蓝", "粉色"};
const std::vector<std::string> kSizes = {"S", "M", "L", "XL", "XXL", "3XL"};
const std::vector<std::string> kShoeSizes = {"36", "37", "38", "39", "40", "41", "42", "43", "44"};

const std::vector<std::string> kDeviceBrands = {"华为", "小米", "OPPO", "vivo", "荣耀", "联想", "苹果", "三星"};
const std::vector<std::string> kDevices = {"手机", "平板", "蓝牙耳机", "智能手表", "路由器", "笔记本电脑",
                                           "充电宝", "显示器", "打印机", "移动硬盘"};
const std::vector<std::string> kModelSeries = {"Pro", "Max", "Lite", "Air", "S", "X", "Plus", "Mini", "Ultra", "SE"};

const std::vector<std::string> kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                            "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "高", "罗"};
const std::vector<std::string> kGivenNames = {"伟", "芳", "娜", "敏", "静", "强", "磊", "洋", "艳", "勇",
                                              "军", "杰", "娟", "涛", "明", "超", "秀英", "建华", "志强", "丽华"};
const std::vector<std::string> kSupplierCities = {"广州", "深圳", "义乌", "杭州", "成都", "武汉", "郑州", "临沂", "苏州", "厦门"};
const std::vector<std::string> kSupplierTrades = {"食品", "日化", "贸易", "商贸", "百货", "电子", "服饰", "粮油", "酒业", "批发"};

const std::vector<std::string> kGoodsMarks = {"冷藏", "易碎", "限购", "货架A3", "货架B1", "仓库二层", "新品", "临期促销"};
const std::vector<std::string> kStockInMarks = {"补货", "新品到货", "月初进货", "节前备货", "供应商返货", "调价后进货"};
const std::vector<std::string> kStockOutMarks = {"会员价", "老客户", "批发", "现金", "微信支付", "支付宝", "团购", "店内自用"};
// Quantities a shop orders in: singles, dozens, cases.
const std::vector<int> kCaseSizes = {1, 2, 5, 6, 10, 12, 20, 24, 30, 36, 48, 50, 100, 200};
const std::vector<std::string> kSnTags = {"全新", "全新未拆封", "展示机", "官方翻新", "国行"};

// ---------------------------------------------------------------- the model

enum class Type { normal, spec, date, serial };

// The time is also the batch's identity, since writeBatches builds the batch id from it. Two
// batches of one goods must therefore not share a millisecond.
struct Batch {
    std::int64_t time = 0;
    double count = 0;
    // A day number, not milliseconds; expiryText uses it directly as an index.
    std::int64_t expiryDay = 0;
    std::int64_t updateTime = 0;
};

// One structure serves all four types, and fields that belong to another type keep their defaults.
// Records refer to goods by position, so this data stays in place in m_goods once records exist.
struct Goods {
    Type type = Type::normal;
    std::string kind;
    std::string name;
    std::string mark;
    std::string supplier;
    std::string barcode;
    bool weighed = false;
    double purchasePrice = 0;
    double salePrice = 0;
    // Current stock, drawn together with the goods and not computed from the records. For
    // specification, dated and serial goods it equals the sum of the specs, the sum of the batches
    // or the number of codes.
    double count = 0;
    // makeGoods draws a day from 0 to 1095 and a moment in opening hours. A draw of 0.5 gives
    // 0.5^1.6 ≈ 0.33 and so day 361, which puts half the catalogue in the first third of the
    // history.
    std::int64_t created = 0;
    // Starts at 0 and is raised by each stock in and stock out; finishGoods then includes the
    // batches and the creation time.
    std::int64_t updated = 0;
    // Counted by makeStockIns. Up to one stock in, the cost text is the purchase price itself;
    // from the second on, ordinary and dated goods get an average. Archive runs raise it further,
    // but by then writeGoods has used it.
    int stockIns = 0;
    std::string singlePrice;          // serial goods: the entered unit price text
    QList<SpecItem> specs;            // specification goods
    std::vector<Batch> batches;       // dated goods
    std::vector<std::string> codes;   // serial goods: codes in stock
    int shelfLifeDays = 0;
    // Decides for specification goods whether an average cost is used once there are several stock
    // ins.
    bool specHasAverage = false;
};

// Serves both directions: party is a supplier for a stock in and a customer for a stock out.
struct Record {
    std::int64_t time = 0;
    // Position in m_goods, so that list must not be sorted or shortened after the records are
    // made.
    int goods = 0;
    double count = 0;
    double amount = 0;
    std::string mark;
    std::string party;
    std::string barcode;   // stock out only
    std::string unitCost;  // stock out only
};

struct Warehouse {
    int id = 1;
    int goods = 0;
    int records = 0;
    int images = 0;
    int kinds = 0;
};

// A price as people type it: cents below 10, tenths below 100, whole above.
double shopPrice(double value)
{
    // The steps look like this: 23.47 becomes 23.5, and 147.3 becomes 147.
    if (value < 10)
        return roundMoney(value);
    if (value < 100)
        return std::round(value * 10) / 10;
    return std::round(value);
}

// A sale price ending in .0, .5 or .9, as shelves show them.
double salePriceFor(Random& random, double purchase)
{
    // Adds 15 to 80 percent to the purchase price. Below 10 the result goes to the nearest half
    // with 0.5 as the minimum (3.3 gives 3.5). Below 100 the whole part gets .9 or .5 (23.7 gives
    // 23.9 or 23.5). From 100 on it is the nearest ten or one less (147 gives 150 or 149).
    const double raw = purchase * random.real(1.15, 1.8);
    if (raw < 10)
        return std::max(0.5, std::round(raw * 2) / 2);
    if (raw < 100)
        return std::floor(raw) + (random.chance(0.5) ? 0.9 : 0.5);
    return std::round(raw / 10) * 10 - (random.chance(0.5) ? 1 : 0);
}

// Makes 12 digits that begin with 69 and adds the EAN-13 check digit. Codes are random and are not
// compared with earlier ones.
std::string ean13(Random& random)
{
    std::string code = "69";
    for (int i = 0; i < 10; ++i)
        code += char('0' + random.below(10));
    // Digits count once and three times in turn. For 690123456789 the sum is 26 + 3 × 34 = 128, so
    // the check digit is 2. The outer % 10 turns a result of 10 into 0 when the sum already ends
    // in 0.
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += (code[std::size_t(i)] - '0') * (i % 2 ? 3 : 1);
    code += char('0' + (10 - sum % 10) % 10);
    return code;
}

std::string str(const QString& text) { return text.toStdString(); }

// Holds one warehouse in memory and then writes it. build() must come first, write() may follow,
// and writeArchive() comes last because it replaces the records. All steps draw from one m_random,
// and several writers draw too, so the order of calls is part of what the seed determines.
class Generator {
public:
    // Each warehouse gets its own stream, so a change in the size of one does not disturb the
    // others. The default seed gives 20,261,261,783,604 for warehouse 1. Unsigned arithmetic wraps
    // for huge seeds without harm. Only the address of times is kept, so it must outlive the
    // generator.
    Generator(const Options& options, const Warehouse& warehouse, const TimeText& times)
        : m_random(options.seed * 1'000'003 + std::uint64_t(warehouse.id)), m_warehouse(warehouse), m_times(&times)
    {
    }

    // The order matters: goods choose from the suppliers and kinds, stock ins need the goods and
    // count themselves on them, stock outs read that count for their unit cost, and finishGoods
    // needs all the record times.
    void build()
    {
        makeParties();
        makeKinds();
        makeGoods();
        makeStockIns(true);
        makeStockOuts();
        finishGoods();
    }

    // Calls progress after each table with the number of rows written. Writing goods, serial rows
    // and images also draws random values, so a swap of these calls changes the contents and not
    // just the order.
    void write(SQLite::Database& db, const std::function<void(const std::string&, std::size_t)>& progress)
    {
        writeKinds(db);
        progress(tableName(TableFamily::userInfo, m_warehouse.id), 1);
        writeGoods(db);
        progress(tableName(TableFamily::storage, m_warehouse.id), m_goods.size());
        progress(tableName(TableFamily::freshGoodsStorageList, m_warehouse.id), writeBatches(db));
        progress(tableName(TableFamily::snGoodsInfo, m_warehouse.id), writeSerialRows(db));
        progress(tableName(TableFamily::goodsImage, m_warehouse.id), writeImages(db));
        writeStockIns(db);
        progress(tableName(TableFamily::statisticsStorage, m_warehouse.id), m_stockIns.size());
        writeStockOuts(db);
        progress(tableName(TableFamily::exwarehouse, m_warehouse.id), m_stockOuts.size());
    }

    // Another history of the same goods for an archive file: new records from
    // their own stream, written with the archive's (older) dates.
    void writeArchive(SQLite::Database& db, std::uint64_t seed, const TimeText& times)
    {
        // The new stream makes the choices independent of how much write() drew before. The goods'
        // stock-in counts and the serial counter do carry on, so an archive also depends on the
        // archives written earlier in the run.
        m_random = Random(seed);
        m_stockIns.clear();
        m_stockOuts.clear();
        makeStockIns(false);
        makeStockOuts();
        // Record times are offsets from day 0, so the same writers produce older dates when they
        // look them up in another table. The own table is put back afterwards because the
        // archive's one belongs to the caller.
        const TimeText* own = m_times;
        m_times = &times;
        writeStockIns(db);
        writeStockOuts(db);
        m_times = own;
    }

private:
    // ------------------------------------------------------------ generation

    void makeParties()
    {
        // 10 cities × 10 trades make 100 candidates, of which about half are kept. Their order
        // counts: skewed() favours the front of the list, so suppliers from the first cities are
        // used most.
        for (const auto& city : kSupplierCities) {
            for (const auto& trade : kSupplierTrades) {
                if (m_random.chance(0.5))
                    m_suppliers.push_back(city + m_random.pick(kSurnames) + "氏" + trade + "有限公司");
            }
        }
        // The first 200 names may repeat. The 40 with a number stand at the end, where the skewed
        // choice in makeStockOuts seldom reaches.
        for (int i = 0; i < 240; ++i) {
            const std::string name = m_random.pick(kSurnames) + m_random.pick(kGivenNames);
            // Shops tell namesakes apart by a note, as people do.
            m_customers.push_back(i < 200 ? name : name + "（" + std::to_string(i) + "号桌）");
        }
    }

    void makeKinds()
    {
        const int n = m_warehouse.kinds;
        // Runs through all bases before it moves to the next variant: i = 95 gives base 15 and
        // variant 2. From i = 240 on the variants are used up, and the number itself is appended,
        // starting with 6.
        for (int i = 0; i < n; ++i) {
            const std::size_t base = std::size_t(i) % kKindBases.size();
            const std::size_t variant = std::size_t(i) / kKindBases.size();
            m_kinds.push_back(variant < kKindVariants.size()
                                  ? kKindBases[base] + kKindVariants[variant]
                                  : kKindBases[base] + std::to_string(variant));
        }
    }

    // Returns the name itself or the first free one of "name-2", "name-3" and so on, and registers
    // what it returns. One set covers all types of goods, so a name is unique within its
    // warehouse, though another warehouse may use it too.
    std::string uniqueName(std::string name)
    {
        if (m_names.insert(name).second)
            return name;
        for (int n = 2;; ++n) {
            const std::string candidate = name + "-" + std::to_string(n);
            if (m_names.insert(candidate).second)
                return candidate;
        }
    }

    // make must draw random words on each call, otherwise all eight tries would give the same
    // name. The ninth call supplies the base for the numbered name.
    std::string freshName(const std::function<std::string()>& make)
    {
        // A few tries at a new combination before a numbered variant.
        for (int attempt = 0; attempt < 8; ++attempt) {
            std::string name = make();
            if (m_names.insert(name).second)
                return name;
        }
        return uniqueName(make());
    }

    void makeGoods()
    {
        const int n = m_warehouse.goods;
        // One in 4,000 goods, at least one: 5 of 20,000 and 1 of 2,000. They are the first goods
        // in the list.
        const int strays = std::max(1, n / 4000);
        m_goods.reserve(std::size_t(n));
        // Exact shares, so a small warehouse has every kind of goods too.
        std::vector<Type> types(std::size_t(n), Type::normal);
        // Adding 50 before the division rounds to the nearest whole. 20,000 goods give 3,000 with
        // specifications, 2,000 dated and 1,000 serial, and the other 14,000 stay ordinary. For 50
        // goods it is 8, 5 and 3.
        const int specs = (n * 15 + 50) / 100;
        const int dated = (n * 10 + 50) / 100;
        const int serial = (n * 5 + 50) / 100;
        for (int i = 0; i < specs + dated + serial && i < n; ++i)
            types[std::size_t(i)] = i < specs ? Type::spec : i < specs + dated ? Type::date : Type::serial;
        // The types were laid out in blocks, so this spreads them over the list; otherwise the
        // stray kinds at its start would all fall on specification goods.
        m_random.shuffle(types);
        for (int i = 0; i < n; ++i) {
            Goods g;
            g.type = types[std::size_t(i)];
            g.kind = i < strays ? kStrayKinds[std::size_t(i) % kStrayKinds.size()]
                                : m_kinds[std::size_t(m_random.skewed(std::int64_t(m_kinds.size()), 1.4))];
            // The usual supplier of these goods; about four in five stock ins that name a supplier
            // use it.
            g.supplier = m_suppliers[std::size_t(m_random.skewed(std::int64_t(m_suppliers.size()), 1.6))];
            g.mark = m_random.chance(0.08) ? m_random.pick(kGoodsMarks) : "";
            // The catalogue grows over the years, faster at the start.
            g.created = shopMoment(m_random, std::int64_t(double(TimeText::span() / kDayMs) * std::pow(m_random.unit(), 1.6)));
            switch (g.type) {
            case Type::normal:
                makeOrdinary(g);
                break;
            case Type::spec:
                makeSpec(g);
                break;
            case Type::date:
                makeDated(g);
                break;
            case Type::serial:
                makeSerial(g);
                break;
            }
            m_goods.push_back(std::move(g));
        }
        // Popularity order: a few goods sell far more than the rest.
        m_popularity.resize(m_goods.size());
        // Maps a popularity rank to a position in m_goods. Shuffling this list leaves the goods
        // where they are and makes popularity independent of type, kind and position.
        for (std::size_t i = 0; i < m_popularity.size(); ++i)
            m_popularity[i] = int(i);
        m_random.shuffle(m_popularity);
    }

    // Weighed goods get a fractional stock and no barcode. The others are counted in whole pieces,
    // and one in ten of them has no barcode either. About 5 percent of both are out of stock.
    void makeOrdinary(Goods& g)
    {
        g.weighed = m_random.chance(0.10);
        if (g.weighed) {
            g.name = freshName([&] { return m_random.pick(kOrigins) + m_random.pick(kBulkFoods); });
            g.purchasePrice = shopPrice(m_random.logUniform(2, 80));
            g.count = m_random.chance(0.05) ? 0 : roundQuantity(m_random.real(0.5, 60));
        } else {
            g.name = freshName([&] { return m_random.pick(kBrands) + m_random.pick(kProducts) + " " + m_random.pick(kPacks); });
            g.purchasePrice = shopPrice(m_random.logUniform(0.5, 600));
            g.count = m_random.chance(0.05) ? 0 : std::round(m_random.logUniform(1, 800));
            if (m_random.chance(0.9))
                g.barcode = ean13(m_random);
        }
        g.salePrice = salePriceFor(m_random, g.purchasePrice);
    }

    void makeSpec(Goods& g)
    {
        // Chosen once, outside the name function, so that retries for a free name keep the same
        // garment and the size list below still fits it.
        const std::string garment = m_random.pick(kApparel);
        g.name = freshName([&] {
            return m_random.pick(kApparelBrands) + garment + " " + char('A' + m_random.below(6))
                + std::to_string(m_random.between(101, 999));
        });
        const bool shoes = garment.find("鞋") != std::string::npos;
        const bool oneDimension = m_random.chance(0.15);
        // Two to six specifications. With at most six, the ten colours suffice for a different one
        // each when there is no size.
        const int n = int(m_random.between(2, 6));
        std::vector<std::string> colors = kColors;
        m_random.shuffle(colors);
        std::vector<std::string> sizes = shoes ? kShoeSizes : kSizes;
        const double basePrice = shopPrice(m_random.logUniform(15, 400));
        const double sale = salePriceFor(m_random, basePrice);
        const bool salePerSpec = m_random.chance(0.4);
        double total = 0;
        double amount = 0;
        for (int k = 0; k < n; ++k) {
            SpecItem spec;
            if (oneDimension) {
                spec.color = QString::fromStdString(colors[std::size_t(k) % colors.size()]);
            } else {
                // Two specifications share a colour: k = 0 to 5 gives colours 0, 0, 1, 1, 2, 2.
                spec.color = QString::fromStdString(colors[std::size_t(k / 2) % colors.size()]);
                // The index works out to k itself, for example 1 + 2 = 3 for k = 3. The sizes thus
                // run on from colour to colour, and no pair of colour and size occurs twice.
                spec.size = QString::fromStdString(sizes[std::size_t(k % 2 + k / 2 * 2) % sizes.size()]);
            }
            spec.count = m_random.chance(0.1) ? 0 : double(m_random.between(1, 60));
            spec.purchasePrice = plainNumber(basePrice);
            // With prices per specification, the third and the sixth cost 10 more. Otherwise the
            // item carries no sale price of its own.
            spec.salePrice = salePerSpec ? plainNumber(sale + (k % 3 == 2 ? 10 : 0)) : QString();
            total += spec.count;
            amount += spec.count * basePrice;
            g.specs.append(spec);
        }
        // The goods' count has to match the counts inside the encoded specifications.
        g.count = total;
        g.purchasePrice = basePrice;
        g.salePrice = sale;
        g.specHasAverage = m_random.chance(0.3);
    }

    void makeDated(Goods& g)
    {
        g.name = freshName([&] { return m_random.pick(kBrands) + m_random.pick(kFoods) + " " + m_random.pick(kPacks); });
        g.purchasePrice = shopPrice(m_random.logUniform(1, 150));
        g.salePrice = salePriceFor(m_random, g.purchasePrice);
        if (m_random.chance(0.8))
            g.barcode = ean13(m_random);
        static const std::array<int, 7> shelfLives = {7, 15, 30, 60, 90, 180, 365};
        g.shelfLifeDays = shelfLives[std::size_t(m_random.below(shelfLives.size()))];
        const std::int64_t endDay = TimeText::span() / kDayMs;
        // Batches come from the last days before the end: twice the shelf life, but at least 20
        // days, and not before the day the goods were created. With 30 days of shelf life that is
        // day 1036 onwards. A batch from day 1040 expires on day 1070, so the fixture holds
        // expired stock as well as fresh.
        const std::int64_t firstDay = std::max(g.created / kDayMs, endDay - std::max(20, g.shelfLifeDays * 2));
        const int n = int(m_random.between(1, 4));
        std::vector<std::int64_t> moments;
        for (int k = 0; k < n; ++k)
            moments.push_back(shopMoment(m_random, m_random.between(firstDay, endDay - 1)));
        // The step below compares each moment just with the one before, which needs them in
        // ascending order.
        std::sort(moments.begin(), moments.end());
        double total = 0;
        std::int64_t last = -1;
        for (std::int64_t moment : moments) {
            // Handles runs of equal moments: 500, 500, 500 becomes 500, 501, 502. Comparing with
            // <= matters, because the third value is already smaller than the shifted second one.
            if (moment <= last)
                moment = last + 1; // distinct batch ids
            last = moment;
            Batch batch;
            batch.time = moment;
            batch.count = double(m_random.between(1, 120));
            batch.expiryDay = moment / kDayMs + g.shelfLifeDays;
            // Half of the batches were not touched after they arrived. The others changed on one
            // of the last ten days, but not before their arrival.
            batch.updateTime = m_random.chance(0.5) ? moment : std::max(moment, shopMoment(m_random, endDay - 1 - m_random.below(10)));
            total += batch.count;
            g.batches.push_back(batch);
        }
        // Keeps the stock of the goods equal to the sum of their batches.
        g.count = total;
    }

    void makeSerial(Goods& g)
    {
        g.name = freshName([&] {
            return m_random.pick(kDeviceBrands) + m_random.pick(kDevices) + " " + m_random.pick(kModelSeries)
                + std::to_string(m_random.between(1, 30));
        });
        const double price = std::round(m_random.logUniform(80, 9000));
        // Kept as text because the goods row, the stock-out cost and most serial rows all repeat
        // exactly this form.
        g.singlePrice = str(plainNumber(price));
        g.purchasePrice = price;
        g.salePrice = salePriceFor(m_random, price);
        // One to ten units, each with its own code, so the count below always equals the number of
        // codes.
        const int n = int(m_random.between(1, 10));
        for (int k = 0; k < n; ++k)
            g.codes.push_back(nextSerialCode());
        g.count = n;
    }

    // Multiplying the counter by 7919 modulo the prime 1,000,000,007 scatters the numbers without
    // a repeat until the counter reaches that prime; the first is 000007919. The warehouse number
    // in front separates the warehouses. The two letters are random and add nothing to uniqueness.
    std::string nextSerialCode()
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "SN%d%c%c%09lld", m_warehouse.id, char('A' + m_random.below(26)),
                      char('A' + m_random.below(26)), static_cast<long long>(++m_serialCounter * 7919 % 1'000'000'007));
        return buffer;
    }

    // With the power 2.2 a draw of 0.5 gives 0.5^2.2 ≈ 0.22, so half of all records fall on the
    // most popular 22 percent of goods. There must be at least one good; main skips warehouses
    // without any.
    int popularGoods() { return m_popularity[std::size_t(m_random.skewed(std::int64_t(m_goods.size()), 2.2))]; }

    std::int64_t momentAfter(std::int64_t created)
    {
        const std::int64_t endDay = TimeText::span() / kDayMs;
        const std::int64_t day = m_random.between(created / kDayMs, endDay - 1);
        const std::int64_t moment = shopMoment(m_random, day);
        // A moment on the creation day itself can fall before the creation, so it is raised to it.
        // The result stays inside the history, as the day is at most 1095.
        return std::max(moment, created);
    }

    // Fractional for weighed goods and whole for all others.
    double stockInCount(const Goods& g)
    {
        switch (g.type) {
        case Type::normal:
            if (g.weighed)
                return roundQuantity(m_random.real(1, 50));
            return double(m_random.pick(kCaseSizes));
        case Type::spec:
            return double(m_random.between(2, 60));
        case Type::date:
            return double(m_random.between(10, 100));
        case Type::serial:
            return double(m_random.between(1, 10));
        }
        return 1;
    }

    double stockOutCount(const Goods& g)
    {
        switch (g.type) {
        case Type::normal:
            if (g.weighed)
                return roundQuantity(m_random.real(0.1, 3));
            return double(m_random.chance(0.7) ? 1 : m_random.between(2, 12));
        case Type::spec:
            return double(m_random.chance(0.8) ? 1 : m_random.between(2, 3));
        case Type::date:
            return double(m_random.between(1, 10));
        case Type::serial:
            // At most two, since makeStockOuts writes one or two serial codes for a sale.
            return m_random.chance(0.9) ? 1 : 2;
        }
        return 1;
    }

    // `creations`: the first records are the goods' first stock ins (not so in archives).
    void makeStockIns(bool creations)
    {
        const std::size_t n = std::size_t(m_warehouse.records);
        m_stockIns.reserve(n);
        // Every goods came in once when it was created; the rest are restocks.
        for (std::size_t i = 0; i < n; ++i) {
            // While the records last, record i belongs to goods i. If there are fewer records than
            // goods, the later goods have no first stock in, and their count may stay at 0.
            const bool first = creations && i < m_goods.size();
            const int index = first ? int(i) : popularGoods();
            Goods& g = m_goods[std::size_t(index)];
            Record r;
            r.goods = index;
            r.time = first ? g.created : momentAfter(g.created);
            r.count = stockInCount(g);
            // Serial goods come in at their exact price. Others vary by up to 8 percent and are
            // rounded again: a price of 10 gives 9.2 to 10.8 before rounding.
            const double unit = g.type == Type::serial ? g.purchasePrice : shopPrice(g.purchasePrice * m_random.real(0.92, 1.08));
            r.amount = roundMoney(r.count * unit);
            r.mark = m_random.chance(0.12) ? m_random.pick(kStockInMarks) : "";
            // About 5 percent name no supplier, 76 percent the usual one and 19 percent any from
            // the list.
            r.party = m_random.chance(0.05) ? "" : m_random.chance(0.8) ? g.supplier : m_random.pick(m_suppliers);
            ++g.stockIns;
            g.updated = std::max(g.updated, r.time);
            m_stockIns.push_back(std::move(r));
        }
        // Stable, so records of the same millisecond keep the order they were made in. std::sort
        // leaves that order open, and it could differ between standard libraries.
        std::stable_sort(m_stockIns.begin(), m_stockIns.end(), [](const Record& a, const Record& b) { return a.time < b.time; });
    }

    // Returns text that writeStockOuts stores unchanged. Where an average applies, each call draws
    // a new value within 5 percent of the purchase price, so sales of the same goods show
    // different costs.
    std::string unitCostText(const Goods& g)
    {
        // The unit cost a stock out recorded: the goods' average cost text of that day.
        switch (g.type) {
        case Type::serial:
            return g.singlePrice;
        case Type::spec:
            if (!g.specHasAverage)
                return str(formattedNumber(g.purchasePrice));
            // Specification goods with an average are treated like ordinary and dated goods.
            [[fallthrough]];
        case Type::normal:
        case Type::date:
            // Covers 0 as well, for goods that got no stock in.
            if (g.stockIns <= 1)
                return str(formattedNumber(g.purchasePrice));
            return str(averageCostText(g.purchasePrice * m_random.real(0.95, 1.05)));
        }
        return "0";
    }

    void makeStockOuts()
    {
        const std::size_t n = std::size_t(m_warehouse.records);
        m_stockOuts.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const int index = popularGoods();
            Goods& g = m_goods[std::size_t(index)];
            Record r;
            r.goods = index;
            // A minute after the creation at the earliest, so that no sale comes before or
            // together with the goods' first stock in.
            r.time = momentAfter(g.created + 60'000);
            r.count = stockOutCount(g);
            // 15 percent of the sales get 2 to 20 percent off.
            const double discount = m_random.chance(0.85) ? 1.0 : m_random.real(0.8, 0.98);
            // One sale in 200 has an amount of zero, so readers of the data also meet free items.
            r.amount = m_random.chance(0.005) ? 0 : roundMoney(r.count * g.salePrice * discount);
            r.mark = m_random.chance(0.1) ? m_random.pick(kStockOutMarks) : "";
            r.party = m_random.chance(0.7) ? "" : m_customers[std::size_t(m_random.skewed(std::int64_t(m_customers.size()), 1.8))];
            r.unitCost = unitCostText(g);
            if (g.type == Type::serial) {
                // Detailed stock out: the codes sold, long gone from the goods.
                r.barcode = nextSerialCode();
                // A second unit needs a second code, joined with the same "¥" that writeGoods puts
                // between the codes in stock. Specification goods get no barcode at all, and dated
                // goods in about half of their sales.
                if (r.count > 1)
                    r.barcode += "¥" + nextSerialCode();
            } else if (g.type == Type::normal || (g.type == Type::date && m_random.chance(0.5))) {
                r.barcode = g.barcode; // plain stock out: the goods' barcode as stored
            }
            g.updated = std::max(g.updated, r.time);
            m_stockOuts.push_back(std::move(r));
        }
        std::stable_sort(m_stockOuts.begin(), m_stockOuts.end(), [](const Record& a, const Record& b) { return a.time < b.time; });
    }

    void finishGoods()
    {
        for (Goods& g : m_goods) {
            // A batch may have changed after the last record of its goods.
            for (const Batch& b : g.batches)
                g.updated = std::max({g.updated, b.time, b.updateTime});
            // Matters for goods without records, whose update time would otherwise stay at the
            // first day and lie before their creation.
            g.updated = std::max(g.updated, g.created);
        }
    }

    // ------------------------------------------------------------ writing

    static void bind(SQLite::Statement& s, int index, const std::optional<std::string>& value)
    {
        // An empty text is still a value and is stored as such; null is stored just for an
        // optional without one. The two stay distinguishable in the table.
        if (value)
            s.bind(index, *value);
        else
            s.bind(index); // null: the column this kind of goods never writes
    }

    // Commits every `every` rows, so no transaction grows without bound.
    class Batching {
    public:
        // Opens the first transaction at once, and the object's scope is the lifetime of the
        // series. SQLite does not nest BEGIN, so no two of these may exist on one connection at
        // the same time; each writer therefore has its own local one.
        Batching(SQLite::Database& db, std::size_t every) : m_db(db), m_every(every) { m_db.exec("BEGIN"); }
        // Commits the rows after the last full batch. With 120,000 rows and a size of 50,000 there
        // are commits at 50,000 and 100,000, and this one saves the other 20,000.
        ~Batching() { m_db.exec("COMMIT"); }
        void row()
        {
            // Call it after the insert has run, as the row has to be part of the transaction that
            // is committed here.
            if (++m_rows % m_every == 0) {
                m_db.exec("COMMIT");
                m_db.exec("BEGIN");
            }
        }

    private:
        SQLite::Database& m_db;
        std::size_t m_every;
        std::size_t m_rows = 0;
    };

    void writeKinds(SQLite::Database& db)
    {
        std::string joined;
        // All kinds go into a single row as one comma-separated text, so a kind name must not
        // contain a comma.
        for (const auto& kind : m_kinds) {
            if (!joined.empty())
                joined += ',';
            joined += kind;
        }
        // 09:00 on the last day of the history, 2026-11-30.
        const std::string time = m_times->recordTime(TimeText::span() - kDayMs + 9 * 3'600'000);
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::userInfo, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_userInfoKey, BG_goodsKindStr) "
                                           "values (?, ?, ?, ?)");
        insert.bind(1, m_times->recordTime(8 * 3'600'000 + 123));
        insert.bind(2, time);
        insert.bind(3, "1005");
        insert.bind(4, joined);
        insert.exec();
    }

    void writeGoods(SQLite::Database& db)
    {
        // The union of the columns the four stock-in inserts write; each kind of
        // goods leaves null what its own insert does not write.
        SQLite::Statement insert(
            db, "insert into " + tableName(TableFamily::storage, m_warehouse.id)
                    + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, BG_goodsCount, "
                      "BG_goodsStorageTime, BG_goodsMark, BG_goodsSinglePrice, BG_purchasePrice, BG_salePrice, "
                      "BG_averageCostPrice, BG_isWeightSalesModel, BG_goodsParamsArr, BG_isFreshGoodsModel, BG_sortNum, "
                      "BG_supplierName, BG_goodsQRCode) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // Rows in creation order, as a shop adds them.
        std::vector<std::size_t> order(m_goods.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        // Sorts positions instead of m_goods itself, because each record's goods field points into
        // that list.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return m_goods[a].created < m_goods[b].created; });
        Batching batching(db, 50'000);
        for (const std::size_t index : order) {
            const Goods& g = m_goods[index];
            using Opt = std::optional<std::string>;
            // All start without a value. What the switch below does not set is written as null.
            Opt singlePrice, purchase, average, weighed, params, fresh, barcode;
            purchase = str(formattedNumber(g.purchasePrice));
            switch (g.type) {
            case Type::normal:
                singlePrice = "";
                // Ordinary goods sold by the piece get an empty text here, while other types get
                // null.
                weighed = g.weighed ? "yes" : "";
                barcode = g.barcode;
                average = g.stockIns <= 1 ? str(formattedNumber(g.purchasePrice))
                                          : str(averageCostText(g.purchasePrice * m_random.real(0.95, 1.05)));
                break;
            case Type::spec:
                params = str(SpecParams::encode(g.specs));
                // A specification goods without an average, or with one stock in, leaves the
                // column null, unlike ordinary goods, which write their purchase price.
                if (g.specHasAverage && g.stockIns > 1)
                    average = str(averageCostText(g.purchasePrice * m_random.real(0.97, 1.03)));
                break;
            case Type::date:
                fresh = "yes";
                barcode = g.barcode;
                if (g.stockIns > 1)
                    average = str(averageCostText(g.purchasePrice * m_random.real(0.95, 1.05)));
                break;
            case Type::serial:
                singlePrice = g.singlePrice;
                // Set for all types above the switch and taken back here: serial goods carry their
                // price in singlePrice.
                purchase.reset();
                // A variable may be declared here without braces because this is the last case. A
                // label added below would jump over its initialisation, and the compiler would
                // reject it.
                std::string joined;
                for (const auto& code : g.codes) {
                    if (!joined.empty())
                        joined += "¥";
                    joined += code;
                }
                barcode = joined;
                break;
            }
            // SQLite does not accept new bindings on a statement that has run until it is reset. A
            // reset keeps the old bindings, so each column has to be bound for each row, nulls
            // included; otherwise the value of the previous goods would be written again.
            insert.reset();
            insert.bind(1, m_times->recordTime(g.created));
            insert.bind(2, m_times->recordTime(g.updated));
            insert.bind(3, g.kind);
            insert.bind(4, g.name);
            insert.bind(5, str(formattedQuantity(roundQuantity(g.count))));
            insert.bind(6, m_times->storageTime(g.created));
            insert.bind(7, g.mark);
            bind(insert, 8, singlePrice);
            bind(insert, 9, purchase);
            insert.bind(10, str(formattedNumber(g.salePrice)));
            bind(insert, 11, average);
            bind(insert, 12, weighed);
            bind(insert, 13, params);
            bind(insert, 14, fresh);
            insert.bind(15, "0");
            insert.bind(16, g.supplier);
            bind(insert, 17, barcode);
            insert.exec();
            batching.row();
        }
    }

    std::size_t writeBatches(SQLite::Database& db)
    {
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::freshGoodsStorageList, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_freshGoodsId, BG_goodsKind, "
                                           "BG_goodsName, BG_goodsCount, BG_goodsStorageTime, BG_expirationTime) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?)");
        // Points into m_goods and its batches, which must not change while the rows are in use.
        struct Row {
            const Goods* goods;
            const Batch* batch;
        };
        std::vector<Row> rows;
        for (const Goods& g : m_goods) {
            for (const Batch& b : g.batches)
                rows.push_back({&g, &b});
        }
        // Mixes the batches of all goods into one order of arrival.
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.batch->time < b.batch->time; });
        Batching batching(db, 50'000);
        for (const Row& row : rows) {
            // Used for the creation time and for the id below, so the digits in the id always
            // match the row's own time.
            const std::string created = m_times->recordTime(row.batch->time);
            insert.reset();
            insert.bind(1, created);
            insert.bind(2, m_times->recordTime(row.batch->updateTime));
            // Kind, name and the 17 digits of the time, joined by underscores. It is unique
            // because names are unique in the warehouse and makeDated keeps the times of one goods
            // apart.
            insert.bind(3, row.goods->kind + "_" + row.goods->name + "_" + TimeText::digits(created));
            insert.bind(4, row.goods->kind);
            insert.bind(5, row.goods->name);
            insert.bind(6, str(formattedQuantity(row.batch->count)));
            insert.bind(7, m_times->storageTime(row.batch->time));
            insert.bind(8, m_times->expiryText(row.batch->expiryDay));
            insert.exec();
            batching.row();
        }
        return rows.size();
    }

    std::size_t writeSerialRows(SQLite::Database& db)
    {
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::snGoodsInfo, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                           "BG_snCode, BG_goodsTag, BG_count, BG_purchasePrice, BG_salePrice) "
                                           "values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        std::size_t rows = 0;
        Batching batching(db, 50'000);
        // Rows follow the order of the goods, not of time; there is one for each code that the
        // goods row also lists.
        for (const Goods& g : m_goods) {
            for (const std::string& code : g.codes) {
                // Each unit came in at its own moment, on or after the creation of its goods.
                const std::string time = m_times->recordTime(momentAfter(g.created));
                // Most units cost the goods' unit price; some were bought cheaper or dearer.
                const std::string price = m_random.chance(0.8)
                    ? g.singlePrice
                    : str(plainNumber(std::round(g.purchasePrice * m_random.real(0.9, 1.1))));
                insert.reset();
                insert.bind(1, time);
                insert.bind(2, time);
                insert.bind(3, g.kind);
                insert.bind(4, g.name);
                insert.bind(5, code);
                insert.bind(6, m_random.chance(0.6) ? "" : m_random.pick(kSnTags));
                insert.bind(7, "1");
                insert.bind(8, price);
                insert.bind(9, str(formattedNumber(g.salePrice)));
                insert.exec();
                batching.row();
                ++rows;
            }
        }
        return rows;
    }

    std::size_t writeImages(SQLite::Database& db)
    {
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::goodsImage, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_imageName, BG_imageUrl, "
                                           "BG_imageData) values (?,?,?,?,?)");
        struct Row {
            std::int64_t time;
            int goods;
        };
        std::vector<Row> rows;
        const std::size_t wanted = std::size_t(m_warehouse.images);
        // About four in five images are a goods' only picture; the rest add a second or third.
        std::vector<int> order(m_goods.size());
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i] = int(i);
        m_random.shuffle(order);
        // For 5,000 images 4,000 goods get one picture each, and the other 1,000 images fall on
        // goods among these. With fewer goods than that, each of them gets one. The minimum of 1
        // lets a single requested image find a goods.
        const std::size_t distinct = std::min(order.size(), std::max<std::size_t>(1, wanted * 4 / 5));
        for (std::size_t i = 0; i < distinct && rows.size() < wanted; ++i)
            rows.push_back({momentAfter(m_goods[std::size_t(order[i])].created), order[i]});
        // Without goods distinct is 0, and there would be nothing to choose from.
        while (rows.size() < wanted && distinct > 0) {
            const int goods = order[std::size_t(m_random.below(std::int64_t(distinct)))];
            rows.push_back({momentAfter(m_goods[std::size_t(goods)].created), goods});
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time < b.time; });
        Batching batching(db, 50'000);
        for (const Row& row : rows) {
            const Goods& g = m_goods[std::size_t(row.goods)];
            const std::string time = m_times->recordTime(row.time);
            std::string url;
            // About 2 percent of the images have no address.
            if (!m_random.chance(0.02)) {
                char hex[24];
                // unit() is below 1, so the product stays below 2^63 and fits the integer. It is
                // padded to 16 hex digits, which leaves room in the buffer.
                std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(m_random.unit() * 0x1.0p63));
                url = m_random.chance(0.9) ? "https://files.stockmere.app/goods/" + std::string(hex) + ".jpg"
                                           : "/home/shop/Pictures/stockmere/" + std::string(hex) + ".png";
            }
            insert.reset();
            insert.bind(1, time);
            insert.bind(2, time);
            // Kind and name form the link to the goods, so several images of one goods share this
            // value.
            insert.bind(3, g.kind + "_" + g.name);
            insert.bind(4, url);
            insert.bind(5, "");
            insert.exec();
            batching.row();
        }
        return rows.size();
    }

    void writeStockIns(SQLite::Database& db)
    {
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::statisticsStorage, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                           "BG_goodsCount, BG_goodsPrice, BG_goodsStorageTime, BG_goodsMark, "
                                           "BG_suppliersName) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
        // The default 500,000 records of warehouse 1 are committed in five steps.
        Batching batching(db, 100'000);
        for (const Record& r : m_stockIns) {
            const Goods& g = m_goods[std::size_t(r.goods)];
            // Looked up through m_times, which points to older dates while an archive is being
            // written.
            const std::string time = m_times->recordTime(r.time);
            insert.reset();
            insert.bind(1, time);
            insert.bind(2, time);
            insert.bind(3, g.kind);
            insert.bind(4, g.name);
            insert.bind(5, str(formattedQuantity(roundQuantity(r.count))));
            insert.bind(6, str(formattedNumber(roundMoney(r.amount))));
            insert.bind(7, m_times->storageTime(r.time));
            insert.bind(8, r.mark);
            insert.bind(9, r.party);
            insert.exec();
            batching.row();
        }
    }

    // Rows come out in time order because makeStockOuts has sorted the records.
    void writeStockOuts(SQLite::Database& db)
    {
        SQLite::Statement insert(db, "insert into " + tableName(TableFamily::exwarehouse, m_warehouse.id)
                                         + " (BG_bg_createTime, BG_bg_updateTime, BG_goodsKind, BG_goodsName, "
                                           "BG_goodsCount, BG_goodsOldPurchasePrice, BG_goodsPrice, BG_goodsStorageTime, "
                                           "BG_goodsQRCode, BG_goodsMark, BG_customerName, BG_isAllot) values "
                                           "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Batching batching(db, 100'000);
        for (const Record& r : m_stockOuts) {
            const Goods& g = m_goods[std::size_t(r.goods)];
            const std::string time = m_times->recordTime(r.time);
            insert.reset();
            insert.bind(1, time);
            insert.bind(2, time);
            insert.bind(3, g.kind);
            insert.bind(4, g.name);
            insert.bind(5, str(formattedQuantity(roundQuantity(r.count))));
            // Already text from unitCostText, and so not formatted again.
            insert.bind(6, r.unitCost);
            insert.bind(7, str(formattedNumber(roundMoney(r.amount))));
            insert.bind(8, m_times->storageTime(r.time));
            insert.bind(9, r.barcode);
            insert.bind(10, r.mark);
            insert.bind(11, r.party);
            insert.bind(12, "");
            insert.exec();
            batching.row();
        }
    }

    Random m_random;
    Warehouse m_warehouse;
    // Not owned. writeArchive points it to another table for a while.
    const TimeText* m_times;
    std::vector<std::string> m_kinds;
    std::vector<std::string> m_suppliers;
    std::vector<std::string> m_customers;
    std::unordered_set<std::string> m_names;
    // Its order is fixed from the first record on, as records, m_popularity and the image rows
    // hold positions in it.
    std::vector<Goods> m_goods;
    std::vector<int> m_popularity;
    std::vector<Record> m_stockIns;
    std::vector<Record> m_stockOuts;
    // Not reset between write() and writeArchive(), so codes sold in an archive do not repeat
    // those of the main file.
    long long m_serialCounter = 0;
};

} // namespace

// Returns 0 on success, 2 for unusable arguments and 1 for any later failure. The checks run
// before the first change on disk.
int main(int argc, char** argv)
{
    const std::optional<Options> parsed = parseOptions(argc, argv);
    if (!parsed) {
        usage();
        return 2;
    }
    const Options& options = *parsed;
    const auto started = Clock::now();
    auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - started).count(); };

    // All generators keep a pointer to this table, so it has to live until the end of the loop.
    const TimeText times;
    if (!times.matchesApplication()) {
        std::cerr << "time stamp forms differ from the application's; fix TimeText first\n";
        return 1;
    }

    QDir().mkpath(options.outDir);
    const QString dbPath = QDir(options.outDir).filePath(LocalDatabase::kDatabaseFileName);
    if (QFileInfo::exists(dbPath)) {
        // Without --force an existing database is left as it is.
        if (!options.force) {
            std::cerr << dbPath.toStdString() << " exists; pass --force to replace it\n";
            return 1;
        }
        // The side files have to go along with the database: SQLite takes a leftover journal or
        // write-ahead log by its name and could apply it to the new file.
        for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(dbPath + suffix);
        QFile::remove(QDir(options.outDir).filePath(LocalDatabase::kDirtyFileName));
    }

    // Integer division can bring the smaller warehouses down to zero. The defaults give 20,000,
    // 2,000 and 500 goods and 120, 40 and 20 kinds; with --goods 5 just the first warehouse has
    // any. Kinds stay at 1 or more because makeGoods has to choose one.
    std::vector<Warehouse> warehouses = {
        {1, options.goods, options.records, options.images, options.kinds},
        {2, options.goods / 10, options.records / 10, options.images / 10, std::max(1, options.kinds / 3)},
        {3, options.goods / 40, options.records / 40, options.images / 40, std::max(1, options.kinds / 6)},
    };

    try {
        // db is a reference obtained from this object, so both are used in the same block.
        LocalDatabase local(options.outDir);
        SQLite::Database& db = local.open(); // the application's own schema
        // Only this connection: a crash while generating just means generating again.
        db.exec("PRAGMA synchronous=OFF");
        // A negative value counts in KiB, so this is a page cache of 64 MiB.
        db.exec("PRAGMA cache_size=-65536");
        std::printf("[%6.1f s] %s: schema created\n", elapsed(), dbPath.toStdString().c_str());

        for (const Warehouse& warehouse : warehouses) {
            // Its tables exist but stay empty. A generator without goods would have nothing to
            // make records from.
            if (warehouse.goods <= 0)
                continue;
            // Lives for one pass of the loop, so the records of one warehouse are released before
            // the next is built.
            Generator generator(options, warehouse, times);
            generator.build();
            std::printf("[%6.1f s] warehouse %d: %d goods, %d stock-in and %d stock-out records generated\n",
                        elapsed(), warehouse.id, warehouse.goods, warehouse.records, warehouse.records);
            std::fflush(stdout);
            generator.write(db, [&](const std::string& table, std::size_t rows) {
                std::printf("[%6.1f s]   %-26s %9zu rows\n", elapsed(), table.c_str(), rows);
                std::fflush(stdout);
            });
            // Archives belong to the first warehouse and reuse its generator, whose goods are
            // still in memory.
            if (warehouse.id != 1)
                continue;
            // Archive n covers the span before archive n + 1 (the last one: before FMDB.db).
            for (int n = options.archives; n >= 1; --n) {
                const QString path = QDir(options.outDir).filePath(QStringLiteral("fmdb_archive_%1.db").arg(n));
                // OPEN_CREATE opens an existing file as it is, so an archive from an earlier run
                // has to go first. This happens with or without --force.
                for (const QString& suffix : {QString(), QStringLiteral("-journal")})
                    QFile::remove(path + suffix);
                // Shifts day 0 back by whole spans of 1096 days. With three archives, number 3
                // starts one span earlier on 2020-11-30 and ends where FMDB.db begins, and number
                // 1 starts three spans earlier. The spans touch without a gap or an overlap.
                const TimeText archiveTimes(kStartDate.addDays(-std::int64_t(options.archives - n + 1) * (TimeText::span() / kDayMs)));
                SQLite::Database archive(path.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
                archive.exec("PRAGMA synchronous=OFF");
                // An archive holds just the two record tables of warehouse 1; the goods they name
                // are in FMDB.db.
                for (const TableFamily family : {TableFamily::statisticsStorage, TableFamily::exwarehouse})
                    archive.exec(createTableStatement(family, 1));
                // The offset of 1,000 plus n keeps the archive streams apart from the warehouse
                // streams, which use the offsets 1 to 3.
                generator.writeArchive(archive, options.seed * 1'000'003 + 1'000 + std::uint64_t(n), archiveTimes);
                std::printf("[%6.1f s] %s: %d stock-in and %d stock-out records (%.1f MB)\n", elapsed(),
                            path.toStdString().c_str(), warehouse.records, warehouse.records,
                            double(QFileInfo(path).size()) / 1e6);
                std::fflush(stdout);
            }
        }
    } catch (const std::exception& error) {
        // Files written so far stay on disk, so a new run needs --force if FMDB.db has already
        // been created.
        std::cerr << "failed: " << error.what() << "\n";
        return 1;
    }

    std::printf("[%6.1f s] done: %s (%.1f MB)\n", elapsed(), dbPath.toStdString().c_str(),
                double(QFileInfo(dbPath).size()) / 1e6);
    return 0;
}
