/*
 * Works out which directories a power loss can leave behind. UnitBuilder splits each operation
 * into units that persist whole or not at all, marks those a later fsync forces, and records which
 * earlier units each one needs. Explorer then walks the allowed choices of units and applies each
 * choice, in issue order, to a copy of the starting disk. Units refer to files by inode index, so
 * the builder's disk and the starting disk must number their inodes alike.
 */
#include "testing/crash_states.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <vector>

namespace zelkam::testing {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kMaxOpenChoices = 24;  // 2^24 combinations at most: a journal gone wrong

struct Inode {
  std::string bytes;       // what reached the medium; may run past `size`
  std::uint64_t size = 0;  // the length the file shows; bytes not in `bytes` read as zeros
};

// Names point to inodes by index. An inode stays in the list when its last name goes, so indices
// held by units remain valid.
struct Disk {
  std::map<std::string, std::size_t> names;
  std::vector<Inode> inodes;
};

// Numbers inodes in the map's name order, so two calls on the same image give the same indices.
Disk DiskOf(const DirectoryImage& image) {
  Disk disk;
  for (const auto& [name, bytes] : image) {
    disk.names[name] = disk.inodes.size();
    disk.inodes.push_back({bytes, bytes.size()});
  }
  return disk;
}

// Inodes without a name drop out. Content is cut or zero-filled to the visible size: 8 stored
// bytes with size 12 show as those 8 and 4 zeros, and with size 0 as an empty file.
DirectoryImage ImageOf(const Disk& disk) {
  DirectoryImage image;
  for (const auto& [name, id] : disk.names) {
    const Inode& inode = disk.inodes[id];
    std::string bytes = inode.bytes.substr(0, inode.size);
    bytes.resize(inode.size, '\0');
    image[name] = std::move(bytes);
  }
  return image;
}

enum class UnitKind { kName, kData, kCut };

// One part of an operation that reaches the medium, or does not, as a whole.
struct Unit {
  UnitKind kind;
  FileOpKind op = FileOpKind::kCreate;  // kName: which change of the directory
  std::string name{};
  std::string new_name{};
  std::size_t inode = kNone;
  std::uint64_t offset = 0;
  std::string bytes{};       // kData: the bytes at `offset`
  std::uint64_t length = 0;  // kData: the file is at least this long once it persisted; kCut: size
  bool metadata = false;     // journaled, in the order issued (ext4)
  bool durable = false;      // forced by a later fsync: it is on the medium
  std::vector<std::size_t> needs{};  // earlier units that persist before this one
};

// Must cope with earlier units having been left out, since Explorer applies partial selections.
void Apply(const Unit& unit, Disk& disk) {
  if (unit.kind == UnitKind::kName) {
    auto& names = disk.names;
    // A name is removed only if it still points to this unit's inode. If a rename of b over a is
    // lost but the later unlink of a persists, a still names the old file and stays.
    const auto named = [&](const std::string& name) {
      const auto it = names.find(name);
      return it != names.end() && it->second == unit.inode;
    };
    if (unit.op == FileOpKind::kCreate) names[unit.name] = unit.inode;
    if (unit.op == FileOpKind::kUnlink && named(unit.name)) names.erase(unit.name);
    if (unit.op == FileOpKind::kRename) {
      if (named(unit.name)) names.erase(unit.name);
      // Set even when the old name is absent, as it is when the file's create was left out.
      names[unit.new_name] = unit.inode;
    }
    return;
  }
  Inode& inode = disk.inodes[unit.inode];
  if (unit.kind == UnitKind::kCut) {
    inode.size = unit.length;
    // Drops the bytes past the new end, so that a later growth reads zeros there and not old
    // content.
    if (inode.bytes.size() > unit.length) inode.bytes.resize(unit.length);
    return;
  }
  const std::size_t end = unit.offset + unit.bytes.size();
  if (inode.bytes.size() < end) inode.bytes.resize(end, '\0');
  inode.bytes.replace(unit.offset, unit.bytes.size(), unit.bytes);
  // A data unit never shrinks the file. With length 0 it leaves the size alone, so bytes stored
  // past the end stay hidden.
  inode.size = std::max(inode.size, unit.length);
}

// Turns operations into units under a model, following the directory as the run saw it.
class UnitBuilder {
 public:
  UnitBuilder(const DirectoryImage& before, PersistenceModel model)
      : live_(DiskOf(before)), model_(model) {}

  std::vector<Unit>& units() { return units_; }
  std::size_t inode_count() const { return live_.inodes.size(); }

  // Operations must come in the order issued: names are looked up in live_, which holds the effect
  // of all units so far. A write, cut, fsync or rename of an unknown name throws from InodeOf.
  void Add(const FileOperation& op) {
    switch (op.kind) {
      case FileOpKind::kCreate:
        live_.inodes.push_back({});
        AddName(op, live_.inodes.size() - 1, {});
        break;
      case FileOpKind::kWrite:
        AddWrite(op);
        break;
      case FileOpKind::kTruncate:
        AddCut(op);
        break;
      case FileOpKind::kFsync:
        // Marks only units already issued; later writes to the same file stay open choices.
        Force([&](const Unit& u) {
          return u.inode == InodeOf(op.name) && (u.kind != UnitKind::kName || Ext4());
        });
        if (Ext4()) Force([](const Unit& u) { return u.metadata; });
        break;
      case FileOpKind::kUnlink:
        if (live_.names.count(op.name) != 0) AddName(op, InodeOf(op.name), {});
        break;
      case FileOpKind::kRename: {
        const std::size_t id = InodeOf(op.name);
        std::vector<std::size_t> needs;
        // Appends already forced by an fsync may remain in this list; they do no harm, since
        // Explorer always takes durable units.
        if (Ext4() && live_.names.count(op.new_name) != 0) needs = pending_appends_[id];
        AddName(op, id, std::move(needs));
        break;
      }
      case FileOpKind::kFsyncDirectory:
        // The weak model leaves cuts open here, because they belong to the file and not to the
        // directory.
        Force([&](const Unit& u) { return Ext4() ? u.metadata : u.kind == UnitKind::kName; });
        break;
    }
  }

 private:
  bool Ext4() const { return model_ == PersistenceModel::kExt4Ordered; }
  std::size_t InodeOf(const std::string& name) const { return live_.names.at(name); }

  template <typename Which>
  void Force(Which which) {
    for (Unit& unit : units_) {
      if (which(unit)) unit.durable = true;
    }
  }

  void Push(Unit unit) {
    // Each metadata unit needs the one before it, which links them into a chain: leaving one out
    // rules out the later ones that are not durable.
    if (Ext4() && unit.metadata && last_metadata_ != kNone) unit.needs.push_back(last_metadata_);
    Apply(unit, live_);
    units_.push_back(std::move(unit));
    if (units_.back().metadata) last_metadata_ = units_.size() - 1;
  }

  void AddName(const FileOperation& op, std::size_t id, std::vector<std::size_t> needs) {
    Unit unit{.kind = UnitKind::kName,
              .op = op.kind,
              .name = op.name,
              .new_name = op.new_name,
              .inode = id};
    unit.metadata = true;
    unit.needs = std::move(needs);
    Push(std::move(unit));
  }

  void AddWrite(const FileOperation& op) {
    const std::size_t id = InodeOf(op.name);
    const std::uint64_t old_size = live_.inodes[id].size;
    const std::uint64_t end = op.offset + op.bytes.size();
    const std::size_t piece = Ext4() ? kExt4PageBytes : kWeakPieceBytes;
    for (std::uint64_t at = op.offset; at < end;) {
      // Pieces end at multiples of the piece size in the file, not counted from the write's start:
      // in the weak model 10 bytes at offset 6 become 6 to 8 and 8 to 16.
      const std::uint64_t piece_end = std::min(end, (at / piece + 1) * piece);
      Unit unit{.kind = UnitKind::kData,
                .inode = id,
                .offset = at,
                .bytes = op.bytes.substr(at - op.offset, piece_end - at)};
      // ext4: a page that reaches past the old end is an append, the bytes it writes over too.
      if (Ext4() && piece_end > old_size) {
        // Appending 4000 bytes to a file of 5000 gives pages ending at 8192 and 9000, each
        // carrying its own length.
        unit.length = piece_end;  // visible with its length, after the metadata issued before it
        if (last_metadata_ != kNone) unit.needs.push_back(last_metadata_);
        // Needing the last append is enough, as that one needs the append before it. The file thus
        // grows page by page.
        if (!pending_appends_[id].empty()) unit.needs.push_back(pending_appends_[id].back());
        // The index this unit gets in the Push below.
        pending_appends_[id].push_back(units_.size());
      }
      Push(std::move(unit));
      at = piece_end;
    }
    // The pieces above carry no length of their own. For 12 bytes written to an empty file, the
    // pieces without this unit leave it empty, and this unit without them shows 12 zeros.
    if (!Ext4() && end > old_size) {
      Unit length{.kind = UnitKind::kData, .inode = id, .offset = end};
      length.length = end;  // the new length alone: the bytes may not be there
      Push(std::move(length));
    }
  }

  void AddCut(const FileOperation& op) {
    const std::size_t id = InodeOf(op.name);
    Unit unit{.kind = UnitKind::kCut, .inode = id};
    // For a cut, the operation's offset is the new length.
    unit.length = op.offset;
    unit.metadata = true;
    if (Ext4()) {
      // The page holding the new end is written out before the cut commits.
      const std::uint64_t page_start = op.offset / kExt4PageBytes * kExt4PageBytes;
      for (std::size_t i = 0; i < units_.size(); ++i) {
        const Unit& u = units_[i];
        // With a cut at 5000 the page starts at 4096: a unit covering 4096 to 5500 is needed, one
        // covering 0 to 4096 is not. A cut at a page boundary needs none.
        if (u.kind == UnitKind::kData && u.inode == id && !u.durable && u.offset < op.offset &&
            u.offset + u.bytes.size() > page_start) {
          unit.needs.push_back(i);
        }
      }
    }
    Push(std::move(unit));
  }

  Disk live_;
  PersistenceModel model_;
  std::vector<Unit> units_;
  std::size_t last_metadata_ = kNone;
  std::map<std::size_t, std::vector<std::size_t>> pending_appends_;  // per file, in order
};

// Leaf applies units in issue order, so it could not show an older write landing on top of a newer
// one. Ranges are half-open: 0 to 8 and 8 to 16 do not overlap. Units that carry only a length
// have no bytes and are skipped.
void RejectOverlappingWrites(const std::vector<Unit>& units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    for (std::size_t j = i + 1; j < units.size(); ++j) {
      const Unit& a = units[i];
      const Unit& b = units[j];
      if (a.kind != UnitKind::kData || b.kind != UnitKind::kData || a.inode != b.inode ||
          a.durable || b.durable || a.bytes.empty() || b.bytes.empty()) {
        continue;
      }
      if (a.offset < b.offset + b.bytes.size() && b.offset < a.offset + a.bytes.size()) {
        throw std::logic_error("overlapping writes without an fsync between them");
      }
    }
  }
}

// Every combination of the units not yet durable that the requirements allow, in unit order.
class Explorer {
 public:
  // Keeps a reference to the units, which must outlive the explorer.
  Explorer(const std::vector<Unit>& units, Disk start) : units_(units), start_(std::move(start)) {
    chosen_.assign(units.size(), false);
  }
  // Decides unit i, then recurses: first without it, then with it if its needs are met. Needs
  // point to earlier units, so they are already decided here. A durable unit has only the second
  // branch. Two open units where the second needs the first give 3 combinations, not 4.
  void Run(std::size_t i) {
    if (i == units_.size()) return Leaf();
    const Unit& unit = units_[i];
    if (!unit.durable) {
      chosen_[i] = false;
      Run(i + 1);
      const bool allowed = std::all_of(unit.needs.begin(), unit.needs.end(),
                                       [&](std::size_t r) { return bool(chosen_[r]); });
      if (!allowed) return;
    }
    chosen_[i] = true;
    Run(i + 1);
  }
  std::set<DirectoryImage> states;
  std::size_t combinations = 0;

 private:
  void Leaf() {
    Disk disk = start_;
    for (std::size_t i = 0; i < units_.size(); ++i) {
      if (chosen_[i]) Apply(units_[i], disk);
    }
    states.insert(ImageOf(disk));
    ++combinations;
  }

  const std::vector<Unit>& units_;
  Disk start_;
  std::vector<char> chosen_;
};

}  // namespace

std::string_view ModelName(PersistenceModel model) {
  return model == PersistenceModel::kWeak ? "weak" : "ext4 data=ordered";
}

DirectoryImage Replay(const DirectoryImage& before, std::span<const FileOperation> ops) {
  // Either model would do: all units are applied, and their needs and durable marks are not looked
  // at.
  UnitBuilder builder(before, PersistenceModel::kWeak);
  for (const FileOperation& op : ops) builder.Add(op);
  Disk disk = DiskOf(before);
  // Adds empty inodes for the files created during the run, because Apply indexes them without a
  // bounds check.
  disk.inodes.resize(builder.inode_count());
  for (const Unit& unit : builder.units()) Apply(unit, disk);
  return ImageOf(disk);
}

std::set<DirectoryImage> CrashStates(const DirectoryImage& before,
                                     std::span<const FileOperation> ops, PersistenceModel model,
                                     std::size_t* combinations) {
  UnitBuilder builder(before, model);
  for (const FileOperation& op : ops) builder.Add(op);
  const std::vector<Unit>& units = builder.units();
  // Runs after the last operation is added, when the durable marks are final.
  RejectOverlappingWrites(units);
  // Only open units double the work, so durable ones do not count. In the weak model 200 unforced
  // bytes written from offset 0 are already 25 pieces, which is over the limit.
  if (std::count_if(units.begin(), units.end(), [](const Unit& u) { return !u.durable; }) >
      static_cast<std::ptrdiff_t>(kMaxOpenChoices)) {
    throw std::length_error("too many operations not yet on the medium to explore");
  }
  Disk start = DiskOf(before);
  start.inodes.resize(builder.inode_count());
  Explorer explorer(units, std::move(start));
  explorer.Run(0);
  // Added to, not overwritten: the caller sets the starting value and can total several calls.
  if (combinations != nullptr) *combinations += explorer.combinations;
  return std::move(explorer.states);
}

}  // namespace zelkam::testing
