#pragma once

#include <functional>

// How the C library's allocator serves large blocks and hands their memory
// back. The transaction list of a big account is one block of many
// megabytes, and every reload and optimistic add makes a new one; filter
// results, pointer lists and JSON pages are blocks of a few hundred
// kilobytes. Served from mappings of their own, each of them would fault in
// fresh pages at every copy and cost a map and an unmap, and glibc's own
// rule (the size it maps from rises with every such block freed) ends with
// the arenas keeping tens of megabytes the program no longer uses. So blocks
// up to glibc's largest mapping size come from the arenas, over pages the
// process has already, an arena keeps a free top up to that same size for
// the next list (glibc's own pairing once it has raised its mapping size:
// handing back a list's pages at every free made each copy of it fault
// them in again, several times slower), and every free page goes back once
// the reloads have stopped for a while and no window has drawn frames in
// quick succession for a moment: the hand-back holds each arena's lock while
// it trims it, the interface thread's arena among them, and an allocation
// there waits for it. The sparse frames of an animation paced to a few a
// second (a pulse drawn in software) leave it the time between them.
namespace LargeBlocks {

/// Blocks from this size get a mapping of their own.
constexpr int mapFromBytes = 32 * 1024 * 1024;
/// An arena's free top beyond this goes back to the system when freed.
constexpr int keepTopBytes = mapFromBytes;
/// How long after the last reload the free space is handed back.
constexpr int restDelayMs = 2000;
/// How long no window must have drawn frames in quick succession before the
/// free space is handed back.
constexpr int quietFramesMs = 1000;
/// Frames come in quick succession when busyFrames of them are drawn within
/// (busyFrames - 1) * busyFrameGapMs: a window drawing at its display's rate,
/// not an animation paced to 25 frames a second.
constexpr int busyFrames = 4;
constexpr int busyFrameGapMs = 25;

/// Call once, first thing in the process. Does nothing off glibc.
void configure();

/// A large list has just replaced another, or a window has just changed
/// state (noteFrame calls it too when a stretch of drawing begins): once
/// this has not been called
/// for restDelayMs and no frames in quick succession have been noted for
/// quietFramesMs, every free
/// page of the allocator goes back to the system, through giveBackNow. Call
/// it on the interface thread, under a running application. Does nothing off
/// glibc.
void giveBackAtRest();

/// A window has just drawn a frame: a hand-back at rest waits until no
/// frames have come in quick succession for quietFramesMs, and the first of
/// a new stretch of them asks for one (on the application's thread). Callable
/// from any thread.
void noteFrame();

/// Hands every free page of the allocator back to the system on a worker
/// thread of the global pool, and returns at once. One hand-back runs at a
/// time: one asked for while another runs follows it once, for the space
/// freed meanwhile. Does nothing off glibc.
void giveBackNow();

/// A thread that builds large lists allocates from an arena of its own, and
/// glibc's trim leaves the free top of every arena but the main one's where
/// it is: up to keepTopBytes of a list freed there would stay for good.
/// `post` runs a function on that thread, later; from then on every
/// hand-back has it hand back its arena's free top too (giveBackThreadTop).
/// The id it returns ends that (removeListThread, before the thread ends).
int addListThread(std::function<void(std::function<void()>)> post);
void removeListThread(int id);

/// Hands the free top of the calling thread's arena back to the system.
/// Does nothing off glibc, or on the main thread (whose arena the
/// hand-back trims whole).
void giveBackThreadTop();

namespace Detail {
using Trim = void (*)();
/// Replaces what a hand-back runs (tests); nullptr restores the allocator's
/// own.
void setTrim(Trim trim);
/// The allocator's own hand-back, for a replacement that watches it.
void trimAllocator();
} // namespace Detail

} // namespace LargeBlocks
