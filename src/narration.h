// The game's narration, one passage to an array: its lines in order, an
// empty line between paragraphs.  A line broken inside a paragraph keeps
// its blank at the end.  No line is longer than 79 characters.
#ifndef ESKERWYN_NARRATION_H
#define ESKERWYN_NARRATION_H

#include "print.h"

#include <string_view>

// Each line of text stays whole on its source line.
// clang-format off
namespace narration {

// Inline constexpr gives the whole program one copy of each passage, however many sources include
// this header. The rules are cut to the title's width, 10 + 2 + 8 = 20 characters, so a changed
// title needs new rules. Banner lines have no blank at the end, as each is a line of its own and
// not part of a broken sentence.
inline constexpr std::string_view kTitleScreen[] = {
    "====================",
    "VANTORELL:  ESKERWYN",
    "====================",
    "",
    "====================",
    "A text adventure by Corwin Ashdale",
    "====================",
};

// The blank at a line's end is what keeps words apart when a paragraph is joined and wrapped
// afresh: "still " and "he knew" would otherwise run together. Where a sentence ends at the break,
// as after "hand.", two blanks stay, to match the spacing between sentences inside a line.
inline constexpr std::string_view kPrologueOne[] = {
    "Well, that did not go as planned.",
    "",
    "Your set-up for killing the King was the finest of your career, and still ",
    "he knew you were coming.  No doubt a false friend of yours warned him.",
    "",
    "The King will get what he deserves one day, ideally by your own hand.  ",
    "Then again, you are hardly the only one he has cheated, and the queue of ",
    "people who would like a quiet word with him is a long one.",
    "",
    "Only time will tell.",
};

// The chocolate among the dangers sets up the last word of kTheKill; cut it here and that answer
// loses its point.
inline constexpr std::string_view kPrologueTwo[] = {
    "Tracking the King was simple; your network of spies is moderately ",
    "reliable.  You have followed him to an underground cavern outside the keep.",
    "",
    "Be careful.  This labyrinth could hold any number of dangers: traps, ",
    "beasts, loyal guards with sharp things, and quite possibly chocolate.  ",
    "Keep your wits about you and your dagger close.",
};

// The last line stays open: the end of the turn ends it.
inline constexpr std::string_view kKeyFound[] = {
    "You lift the lid and find a large, ancient key resting on a velvet cushion.",
    "",
    "Thinking that it may prove useful later, you stow the key away safely ",
    "in your purse.",
};

// Describes the door alone, without a word of who is behind it; the voice comes in kPrisonerPlea.
inline constexpr std::string_view kDoorIntroduction[] = {
    "A large door stands in a corner of the room.  Its cobwebs and rusted ",
    "metal tell you that nobody has opened it for a very long time.",
};

// The father blamed here turns out to be the King, which kRetort relies on. An escaped quote takes
// two characters in the source but one on the screen, so count it once when measuring a line.
inline constexpr std::string_view kPrisonerPlea[] = {
    "\"Please, let me out!  My father locked me in here for nothing!\" cries a ",
    "young voice from within the dungeon.",
};

// Calls the prisoner only "a young child"; that she is the King's daughter is left for kRetort to
// tell.
inline constexpr std::string_view kDoorOpened[] = {
    "The key turns easily in the lock.  It clicks open, and you feel the magic ",
    "fade away.  As you pull the door open, a young child dashes out, shouting ",
    "thanks over one shoulder without even looking back.",
    "",
    "You find this curious, but you will not let it distract you.  There is a ",
    "king in need of assassinating.",
};

// The three i's are the creature's name throughout, in the text as in the flag in map.h, so a
// spelling check must leave them.
inline constexpr std::string_view kGobliiinKill[] = {
    "You find a gobliiin warming its warty hands at a small fire, its back to ",
    "you.  It never hears you coming.  You slip up behind it and silently stab ",
    "it in the back.",
};

// Makes sense only after kGobliiinKill, as it speaks of the murder as done.
inline constexpr std::string_view kGobliiinRevisit[] = {
    "You murdered that poor creature!  It was only warming its hands.  What ",
    "more could you possibly do here without hurting its widow and its little ",
    "gobliiin children any further?  Have you no shame?",
    "",
    "You move on.",
};

// "Minotaur" is the ordinary word here, while "minitaur" is the creature's name in the other
// passages; replacing one by the other everywhere would spoil the description.
inline constexpr std::string_view kMinitaurKill[] = {
    "You hear an angry grumbling at about ankle height.  Looking down, you see ",
    "a miniature minotaur, no taller than your boot, lower its tiny horns and ",
    "charge straight at your ankle.",
    "",
    "You wait, quite amused, until it reaches your foot, then flick it away ",
    "with your toes.",
    "",
    "How brave of you to vanquish such a fearsome beast.",
};

// The stain and the horn are what the kick in kMinitaurKill left, so the two passages must change
// together.
inline constexpr std::string_view kMinitaurRevisit[] = {
    "All that is left of the minitaur is a small stain on the wall, with one ",
    "little horn lying on the ground beneath it.",
    "",
    "You feel no remorse for the little monster.  You are an assassin, after ",
    "all.",
};

// The first line takes it that the player has met the minitaur already, and the last paragraph
// that the end is near; moving the creatures about the labyrinth could make either untrue. With 20
// lines, 5 of them empty, this is the longest passage here and needs the most rows before any
// wrapping.
inline constexpr std::string_view kBlackKnightKill[] = {
    "After that silly minitaur, this is just ridiculous!",
    "",
    "A gigantic knight in black armour, gripping an equally black sword, ",
    "blocks the corridor.  It is far too big to swing that sword in here, and ",
    "nobody could tell you how it got so deep into the cavern.",
    "",
    "You stroll between its legs while it glares down at you, and on the back ",
    "of its armour you see a glowing red ball that all but begs to be hit, as ",
    "if to say: HIT ME.",
    "",
    "You oblige.",
    "",
    "The knight folds in on itself like an imploding submarine, which is quite ",
    "a feat, since submarines do not exist in this fantasy story.  The noise ",
    "echoes through the cavern for some time.",
    "",
    "You make a note in your journal: should you ever become an evil king, do ",
    "not give your bodyguards such obvious weak spots.  Then you throw the ",
    "journal away.  The game is nearly over, after all, and you will hardly ",
    "need it.",
};

// A single line is still an array, so that passage() takes it in kAll like the others.
inline constexpr std::string_view kBlackKnightRevisit[] = {
    "Large chunks of metal and knight meat are just everywhere.  Very gross.",
};

// The finale is cut into pieces because kRetort is not always part of it. This one ends with the
// offer of money turned down, which the next piece answers.
inline constexpr std::string_view kThroneRoom[] = {
    "At last you reach a pair of costly doors, quite out of place in this dank ",
    "cavern.  You expected them to be barred against you, yet they swing open ",
    "at your touch.",
    "",
    "Beyond them lies a richly furnished room, much like the castle's throne ",
    "room, with tapestries on every wall and gold on every surface.",
    "The King sits on a throne in the middle of the room.",
    "",
    "The King knows that his end has come.  As you walk towards him, you make ",
    "a little wager with yourself on whether he will spend his last words on ",
    "a bribe.",
    "",
    "\"Please, don't kill me!  I'll give you anything you want!  Money!  Look, ",
    "money!\" he cries, pulling fistfuls of gold and jewels from his pockets ",
    "and holding them out to you.",
    "",
    "You keep walking towards him.",
};

// "Then" follows on from the refused money in kThroneRoom. What comes next is kRetort or, if the
// prisoner was not freed, kTheKill, so the speech must lead into both.
inline constexpr std::string_view kKingsDaughter[] = {
    "\"My daughter, then!  Take my daughter's hand, and one day you could be ",
    "king and rule over everything!\"",
};

// Only when the prisoner was freed.
inline constexpr std::string_view kRetort[] = {
    "\"My liege, you plainly care nothing for your daughter, or you would not ",
    "have locked her away in this place.\"",
};

// Has to read on from the King's offer as well as from the retort, so it mentions neither. The
// closing rules are 31 characters wide: 11 for "THE END of " and 20 for the title.
inline constexpr std::string_view kTheKill[] = {
    "You draw your dagger.  The portly King squeals with fear and tries to ",
    "hide behind his throne, but one well-placed kick pins him against the ",
    "wall.  With the point of your dagger drawing blood at his throat, he can ",
    "do nothing but whimper and wail.  Between his sobs, the once mighty ",
    "ruler of the land manages a single question: \"What do you want from me?  ",
    "What do you want?\"",
    "",
    "As your blade ends the reign of yet another tyrant, you give him the only ",
    "answer that seems fitting:",
    "",
    "\"Chocolate.\"",
    "",
    "===============================",
    "THE END of VANTORELL:  ESKERWYN",
    "===============================",
};

// Here the author speaks, not the narrator. Each address stays whole within one line of the array;
// a break inside it would split it on the screen.
inline constexpr std::string_view kAfterword[] = {
    "Hello, everybody, and thank you for playing my first text adventure!  It ",
    "is really more a piece of interactive fiction than a game, but what counts ",
    "is that I made it and you played it, and that is simply splendid.",
    "",
    "I plan to rewrite it as more of a work of interactive fiction, perhaps ",
    "with some role-playing elements added, in the manner of the Crossway Quest ",
    "gamebooks by Hollis Penbury, in which the reader chooses the way.",
    "",
    "Check back on my web site, https://www.example.com/, for more adventure ",
    "games to come.  Making this one was great fun, and I hope one day to write ",
    "full games for all of you.",
    "",
    "I love feedback!  Write to me at corwin@example.com, or leave a note on ",
    "my page at https://social.example.com/corwin.ashdale.",
};

// The rules fit this title, one character wider than the game's own: 10 + 2 + 9 = 21.
inline constexpr std::string_view kSequel[] = {
    "Look out for more fun adventures in the much-anticipated sequel:",
    "",
    "=====================",
    "VANTORELL:  MIRABRANT",
    "=====================",
};

// Gives away that the prisoner is a girl and her father evil, so it fits only once kDoorOpened has
// been shown.
inline constexpr std::string_view kAlreadyFreed[] = {
    "You've already saved the young girl from her evil father.  Try ",
    "doing something else as your efforts are wasted here.",
};

// Leaves it open whether lock picking could work; kMagicBarrier settles that.
inline constexpr std::string_view kDoorPrickles[] = {
    "This door is securely locked and prickles with magic.  Your lock picking ",
    "skills might not be up to the task.",
};

// Rules out lock picking and points to the key of kKeyFound. The first line has 77 characters with
// its blank; moving "is " up to it would make 80, one over the limit.
inline constexpr std::string_view kMagicBarrier[] = {
    "No amount of lock picking will open this door as the magic barrier around it ",
    "is too strong.  Perhaps a key may be found.",
};

// Tells of a step refused, so it is true only while the player stays on the same cell.
inline constexpr std::string_view kStoneWall[] = {
    "There is a stone wall ahead of you.  Unless you have magic powers that ",
    "I don't know about, you cannot pass through here.",
};

// Answers a player who was asked about quitting and chose to stay.
inline constexpr std::string_view kQuitDeclined[] = {
    "Whew!  Quiting now would only solidify the evil King's hold ",
    "on the people.  And more importantly, ruin your reputation.",
};

// Promises that an answer not understood counts as a no, so play must go on after it; a slip of
// the finger does not end the game.
inline constexpr std::string_view kQuitUnclear[] = {
    "I'm not quite sure what that was.  I'll just assume you wanted ",
    "to continue playing.",
};

// Every passage by name, so that a test can walk them all.
struct NamedPassage {
    // A label in plain words, to tell which passage is meant. The view owns nothing, but the
    // literals in kAll last as long as the program.
    std::string_view name;
    // Made by passage() from one of the arrays above, at compile time, since kAll is constexpr.
    Passage text;
};

// Lists the 25 passages in the order they are declared above. Nothing ties the table to the
// arrays: a new passage left out here still compiles, but a walk over the table passes it by.
inline constexpr NamedPassage kAll[] = {
    {"title screen", passage(kTitleScreen)},
    {"first prologue", passage(kPrologueOne)},
    {"second prologue", passage(kPrologueTwo)},
    {"key found", passage(kKeyFound)},
    {"door introduction", passage(kDoorIntroduction)},
    {"prisoner's plea", passage(kPrisonerPlea)},
    {"door opened", passage(kDoorOpened)},
    {"gobliiin kill", passage(kGobliiinKill)},
    {"gobliiin revisit", passage(kGobliiinRevisit)},
    {"minitaur kill", passage(kMinitaurKill)},
    {"minitaur revisit", passage(kMinitaurRevisit)},
    {"black knight kill", passage(kBlackKnightKill)},
    {"black knight revisit", passage(kBlackKnightRevisit)},
    {"throne room", passage(kThroneRoom)},
    {"king's daughter", passage(kKingsDaughter)},
    {"retort", passage(kRetort)},
    {"the kill", passage(kTheKill)},
    {"afterword", passage(kAfterword)},
    {"sequel", passage(kSequel)},
    {"already freed", passage(kAlreadyFreed)},
    {"door prickles", passage(kDoorPrickles)},
    {"magic barrier", passage(kMagicBarrier)},
    {"stone wall", passage(kStoneWall)},
    {"quit declined", passage(kQuitDeclined)},
    {"quit unclear", passage(kQuitUnclear)},
};

}  // namespace narration
// clang-format on

#endif
