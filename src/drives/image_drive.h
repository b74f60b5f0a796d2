// A DOS drive held in a PC-98 disk image file: the FAT file system of the image (or of one of its
// partitions) read and written through mtools. The drive map (screen/services) resolves DOS
// paths on it as on a directory drive; the files the editor opens are staged as host files, and
// the save puts what changed back into the image in one step.
#pragma once
#include <memory>
#include <string>
#include <vector>

namespace qxm {

struct ImageDrive;
class Transaction;

// Whether a --mount or --home value names an image rather than a directory: a regular file, or
// FILE#N with FILE a regular file.
bool IsImageArgument(const std::string& given);

// Opens FILE or FILE#N (the N-th partition of a hard disk; without it the first that holds a FAT
// file system). nullptr, with a message that names the file and says what is wrong, when the
// image cannot be used; the file is never written then.
std::shared_ptr<ImageDrive> OpenImageDrive(const std::string& given, std::string& error);

// How names are matched on every drive (given by the drive map): the entry of names that a
// DOS path component means (empty when none), and the name a new file gets.
struct NameRules {
  std::string (*match)(const std::vector<std::string>& names, const std::string& component);
  std::string (*createName)(const std::string& component);
};

// The host path at which the file the components name (Shift-JIS, from the root of the drive)
// can be read and written: the image's file copied out, or for a create (forCreate: only the last
// component may be missing) where the new file is to be made. Empty when a component is missing or
// the file cannot be read out of the image. actualNames, when given, receives the image's names.
std::string ResolveInImage(ImageDrive& drive, const std::vector<std::string>& components, bool forCreate,
                           const NameRules& rules, std::vector<std::string>* actualNames = nullptr);
// Whether the components name a directory of the image; its names in actualNames.
bool ImageDirectoryExists(ImageDrive& drive, const std::vector<std::string>& components,
                          const NameRules& rules, std::vector<std::string>& actualNames);

// Whether a host path lies on the drive (among its staged files).
bool ImageHoldsHostPath(const ImageDrive& drive, const std::string& hostPath);
// Empty when the image can be written; else why not (Shift-JIS, for a message line): a read-only
// file, a write-protected disk, or another process that has the image open for writing (named,
// looked for at each call).
std::string ImageWriteRefusal(const ImageDrive& drive);
// When other processes have the image open, the note that says so (Shift-JIS, one line of the
// screen, naming one of them); else empty.
std::string ImageInUseNote(const ImageDrive& drive);
// What reading the image found damaged (folders mtools cannot read, directory entries larger than
// their clusters), one line each, in English, starting with the image's name.
std::vector<std::string> ImageDamageNotes(const ImageDrive& drive);

// Puts every staged file that changed (or was made, or removed) into the image, as a transaction
// of its own: the sectors that change are written in place under a journal (see
// in_place_save.h), or, where that cannot be done (a D88, FAT32), a sibling copy of the image
// gets the changes, is synced and renamed over the image; either way the image file is always
// the complete old one or the complete new one. 0 on success (also when nothing changed); else an
// errno value, and the staged files are back as the image holds them.
[[nodiscard]] int SaveImageDrive(ImageDrive& drive);
// The same in the steps of a larger save: the changed sectors (a patch step) or the copy with the
// changes (under an own name beside the image, with its mode and, where the process may, its
// owner: ownerKept) become a step of the transaction; FinishImageSave then tells the drive
// whether the transaction was committed. 0, or the errno of the failure (EROFS: a read-only
// image).
[[nodiscard]] int PrepareImageSave(ImageDrive& drive, Transaction& transaction, int kind, bool& ownerKept);
// Whether the image file is still the one the prepared copy was taken from, unwritten.
bool ImageUnchangedSincePrepared(const ImageDrive& drive);
void FinishImageSave(ImageDrive& drive, bool committed);
// The image paths of those of the staged files (by host path) whose bytes in the image differ now
// from those read out of it: another program changed them since. With adopt, each such staged
// file takes the image's bytes, as if read now (so that a BAK made from it holds them).
std::vector<std::string> ImageFilesChangedElsewhere(ImageDrive& drive, const std::vector<std::string>& hostPaths,
                                                    bool adopt = false);
// The image file itself (symlinks resolved): what a save replaces.
std::string ImagePathOf(const ImageDrive& drive);
// Puts the staged files back as the image holds them (after a failed write-back).
void DiscardImageChanges(ImageDrive& drive);

// The image's host path and what it is, for messages.
std::string ImageDriveName(const ImageDrive& drive);
// The image's host path as it was given.
std::string ImageFileOf(const ImageDrive& drive);

// The files of the image whose name is the name (compared by the rule's match), each as its
// components from the root, in the order of a walk through the folders; at most limit of them.
// The walk lists the folders it passes (at most a few hundred, a few deep).
std::vector<std::vector<std::string>> FindFilesInImage(ImageDrive& drive, const std::string& name,
                                                       const NameRules& rules, size_t limit);

}  // namespace qxm
