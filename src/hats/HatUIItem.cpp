/*
 * Fills an inventory cell from a hat and switches it between its owned and locked looks.
 * Initialize builds the icon and remembers its parts' materials, which SetLock later swaps or
 * restores; UpdateHat, run by the cell's click, opens the equip card found by Initialize. SetLock
 * must follow each Initialize, since that writes the real name and brings back the icon's own
 * materials.
 */
#include "hats/HatUIItem.h"

#include "app/OnClickButton.h"
#include "hats/EquipHatHolder.h"
#include "hats/EquipHatMenu.h"
#include "hats/Hat.h"
#include "hats/HatModels.h"
#include "platform/core/Node.h"
#include "platform/input/Toggle.h"
#include "platform/render/Graphic.h"
#include "platform/render/text/Text.h"
#include "platform/tween/Tweens.h"

namespace SnapOpen {

namespace {

// Walks the node and its descendants, pairing each graphic with its present material, so it must
// run before SetLock replaces any.
void CollectGraphics(engine::Node& node, std::vector<std::pair<engine::Graphic*, engine::MaterialRef>>& out) {
  for (auto& c : node.components())
    if (auto* g = dynamic_cast<engine::Graphic*>(c.get())) out.emplace_back(g, g->material);
  for (std::size_t i = 0; i < node.childCount(); ++i) CollectGraphics(node.GetChild(i), out);
}

}  // namespace

void HatUIItem::Awake() {
  equipButton = node().GetComponent<OnClickButton>();
  if (equipButton) equipButton->onPointerClick.AddListener(this, &HatUIItem::UpdateHat);
}

void HatUIItem::Initialize(HatItem& hatItem, engine::Color rarityColor) {
  item = &hatItem;
  if (nameText) nameText->text = hatItem.displayName;
  if (tagText) tagText->text = std::string(1, ItemRarityName(hatItem.rarity)[0]);
  if (meshFilter) {
    // Going backwards keeps the remaining indexes valid if destroying a child shifts the later
    // ones down.
    for (std::size_t i = meshFilter->childCount(); i-- > 0;) meshFilter->GetChild(i).Destroy();
    Hat& icon = HatModels::BuildIcon(hatItem, *meshFilter);
    iconParts_.clear();
    CollectGraphics(icon.node(), iconParts_);
    // One endless turn per cell, however often the cell is filled again.
    if (!spin_.IsActive()) {
      meshFilter->localEulerAngles.y = spinPhase;
      spin_ = engine::Tweens::LocalRotate(*meshFilter, {0.f, 360.f, 0.f}, kSpinSeconds, engine::RotateMode::LocalAxisAdd)
                  .SetEase(engine::Ease::Linear)
                  .SetLoops(-1, engine::LoopType::Restart);
    }
  }
  for (engine::Graphic* image : colorImages)
    if (image) image->color = rarityColor;
  // The card is looked up through the cell's parent, so the cell must already be placed under its
  // holder when it is initialized.
  if (node().parent())
    if (auto* holder = node().parent()->GetComponent<EquipHatHolder>(); holder && holder->equipHatHolder)
      equipHatMenu = holder->equipHatHolder->GetComponent<EquipHatMenu>();
}

void HatUIItem::SetLock(bool unlocked) {
  if (toggle) toggle->interactable = unlocked;
  // An owned part takes materials[0] when that is set and otherwise its own recorded material; a
  // locked one takes materials[1].
  for (auto& [graphic, own] : iconParts_) graphic->material = unlocked ? (materials[0] ? materials[0] : own) : materials[1];
  if (nameText && item) nameText->text = unlocked ? item->displayName : kHiddenName;
}

// The toggle's interactable flag is the cell's only record of ownership, so a cell without a
// toggle counts as locked.
bool HatUIItem::unlocked() const { return toggle && toggle->interactable; }

void HatUIItem::UpdateHat() {
  if (!unlocked() || !equipHatMenu || !item) return;
  equipHatMenu->Open();
  equipHatMenu->Initialize(*item);
}

void HatUIItem::Toggle() {
  if (toggle) toggle->SetIsOn(true);
}

}  // namespace SnapOpen
