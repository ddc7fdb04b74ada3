/*
 * Plays the scenes of the rooms as text and keeps their outcomes in the Box's public flags, so a
 * later visit reads differently. The chest and the door run through playMenu, which hands each
 * letter to the scene's lambda and acts on the Answer it returns; the creatures go through
 * encounter. The flags chain the scenes together: picking the chest's lock lets it open, opening
 * it gives the key, the key opens the door, and the freed damsel adds a passage to the finale.
 */
#include "box.h"

#include "narration.h"
#include "print.h"

#include <string_view>

namespace {

constexpr const char* kWrongAction = "Please enter a correct action.";

// Again and Unknown both lead back to the prompt, Unknown after a complaint; Done ends the menu.
enum class Answer { Again, Done, Unknown };

// The scenes' menus: the prompt, one letter, its answer, and the prompt
// again until Back or an answer ends the menu.  `answer` handles every
// letter but Back and is called after the line end that begins each
// answer.  Once the console has closed the menu leaves after its one
// complaint: it can never be answered again.
template <typename Answering>
void playMenu(std::string_view prompt, Answering answer)
{
    while (true) {
        print(prompt);
        // A closed console answers 'a'. Neither menu has a case for it, so it comes back as
        // Unknown and the closed check below then ends the loop; a menu that gave 'a' a meaning
        // would act on it at the end of input.
        const char choice = readChoice();
        bool over = false;
        if (choice == 'b' || choice == 'B') {
            over = true;
        } else {
            endLine();
            switch (answer(choice)) {
            case Answer::Done:
                over = true;
                break;
            case Answer::Unknown:
                printLine(kWrongAction);
                break;
            case Answer::Again:
                break;
            }
        }
        // Tested before the blank line, so that the gap is printed only when another prompt
        // follows.
        if (over || consoleClosed()) {
            return;
        }
        endLine();
    }
}

// The creatures share one shape: kill scene once, then what is left.
void encounter(bool& dead, Passage kill, Passage revisit)
{
    // The flag is the caller's own member, taken by reference, so setting it here is what makes
    // the next visit show the other passage.
    if (dead) {
        printPassage(revisit);
        return;
    }
    printPassage(kill);
    dead = true;
}

}  // namespace

Box::Box()
    : hasKey(false),
      chestUnlocked(false),
      damselFreed(false),
      doorOpened(false),
      gobliiinDead(false),
      minitaurDead(false),
      blackKnightDead(false)
{
}

void Box::key()
{
    // Only taking the key closes this scene. After P and then B the chest stays unlocked, so on
    // the next visit O gives the key at once.
    if (hasKey) {
        printLine("You've already taken the key from the chest.");
        return;
    }
    printLine("You see a chest sitting in the middle of the room.");
    endLine();
    playMenu("(E)xamine Chest  (O)pen Chest  (P)ick Lock  (B)ack  :  ",
             [this](char choice) {
                 switch (choice) {
                 case 'e':
                 case 'E':
                     printLine(chestUnlocked ? "It's the chest you unlocked."
                                             : "It's a locked chest.");
                     return Answer::Again;
                 case 'o':
                 case 'O':
                     if (!chestUnlocked) {
                         printLine("It's locked.  Trying picking the lock.");
                         return Answer::Again;
                     }
                     // The last line gets no line end here; what is printed next continues on it.
                     printPassageLeavingLastLineOpen(
                         passage(narration::kKeyFound));
                     hasKey = true;
                     return Answer::Done;
                 case 'p':
                 case 'P':
                     if (chestUnlocked) {
                         printLine("Since you already picked the lock the "
                                   "only thing left to pick is your nose.");
                     } else {
                         printLine("You pick the lock.");
                         chestUnlocked = true;
                     }
                     return Answer::Again;
                 default:
                     return Answer::Unknown;
                 }
             });
}

void Box::damsel()
{
    if (damselFreed) {
        printPassage(passage(narration::kAlreadyFreed));
        return;
    }
    printPassage(passage(narration::kDoorIntroduction));
    endLine();
    playMenu("(E)xamine Door  (S)peak  (O)pen Door  (P)ick Lock  (B)ack  :  ",
             [this](char choice) {
                 switch (choice) {
                 case 'e':
                 case 'E':
                     // Depends on holding the key, not on the chest being unlocked.
                     if (hasKey) {
                         printLine("The key you found looks like it might "
                                   "fit the lock.");
                     } else {
                         printPassage(passage(narration::kDoorPrickles));
                     }
                     return Answer::Again;
                 case 's':
                 case 'S':
                     printPassage(passage(narration::kPrisonerPlea));
                     return Answer::Again;
                 case 'o':
                 case 'O':
                     if (!hasKey) {
                         printLine("You'll need a key to open this door.");
                         return Answer::Again;
                     }
                     printPassage(passage(narration::kDoorOpened));
                     // Both flags are set before Done ends the menu; damselFreed turns later
                     // visits away at the top and is what king() reads.
                     doorOpened = true;
                     damselFreed = true;
                     return Answer::Done;
                 case 'p':
                 case 'P':
                     // Changes no flag, so the key remains the only way through this menu to the
                     // open door.
                     printPassage(passage(narration::kMagicBarrier));
                     return Answer::Again;
                 default:
                     return Answer::Unknown;
                 }
             });
}

void Box::gobliiin()
{
    encounter(gobliiinDead, passage(narration::kGobliiinKill),
              passage(narration::kGobliiinRevisit));
}

void Box::minitaur()
{
    encounter(minitaurDead, passage(narration::kMinitaurKill),
              passage(narration::kMinitaurRevisit));
}

void Box::blackKnight()
{
    encounter(blackKnightDead, passage(narration::kBlackKnightKill),
              passage(narration::kBlackKnightRevisit));
}

// Reads damselFreed and sets nothing. Three breaks separate four screens, and the last passage is
// left without a break after it.
void Box::king()
{
    printPassage(passage(narration::kThroneRoom));
    endLine();
    screenBreak();

    printPassage(passage(narration::kKingsDaughter));
    endLine();
    // The retort brings its own blank line, so the spacing before the next passage is the same
    // with or without it.
    if (damselFreed) {
        printPassage(passage(narration::kRetort));
        endLine();
    }
    printPassage(passage(narration::kTheKill));
    endLine();
    screenBreak();

    printPassage(passage(narration::kAfterword));
    endLine();
    screenBreak();

    printPassage(passage(narration::kSequel));
}
