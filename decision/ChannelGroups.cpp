/*
 * Builds the channel groups from the document and routes command names to them.
 * BuildChannelGroupList walks the ChannelGroups list, building each element in its own BuildStep,
 * and with `notes` records which list element each kept group came from. BuildChannelGroup fills
 * one channel per kind in kKinds from that kind's member of the element. Route runs one task per
 * group, each testing every name against that group's channel for the kind, and merges the results
 * group by group so that the earliest group to list a name wins.
 */
#include "ChannelGroups.h"

#include "TakeInOrder.h"

namespace Tallyrook {

namespace {

std::unique_ptr<CommandChannel> BuildChannel(const JsonPlace& place) {
  auto channel = std::make_unique<CommandChannel>();
  const std::string& tag = place.Member(kChannelTagKey).String();
  const std::string& bot = place.Member(kBotNameKey).String();
  channel->ChannelData = std::make_shared<const DiscordChannelData>(tag, bot);
  channel->Commands = ReadCommandList(place.Member(kCommandsKey));
  return channel;
}

}  // namespace

const CommandChannel* ChannelGroup::ChannelFor(CommandKind kind) const noexcept {
  // A kind with no schema gets null here rather than indexing Channels with it.
  return SchemaOf(kind) != nullptr ? Channels[static_cast<std::size_t>(kind)].get() : nullptr;
}

std::vector<std::optional<RouteHit>> ChannelGroupList::Route(const std::vector<FStringView>& names,
                                                             CommandKind kind) const {
  using Entries = std::vector<std::optional<std::size_t>>;  // by name
  std::vector<std::optional<RouteHit>> hits(names.size());
  // No groups or no names: every hit stays empty and no task runs.
  if (Groups.empty() || names.empty()) return hits;
  std::size_t unrouted = names.size();
  TakeInOrder<Entries>(
      Groups.size(),
      [&](std::size_t i) {
        Entries entries(names.size());
        const CommandChannel* channel = Groups[i]->ChannelFor(kind);
        // A group without a channel for this kind lists nothing, so it routes no name.
        if (channel == nullptr) return entries;
        for (std::size_t n = 0; n < names.size(); ++n) {
          entries[n] = FirstListed(names[n], channel->Commands);
        }
        return entries;
      },
      [&](std::size_t group, Entries&& entries) {
        for (std::size_t n = 0; n < names.size(); ++n) {
          // A name that an earlier group already routed keeps that hit. For example, with names
          // {fly, give}, where group 0 lists give at entry 2 and group 1 lists fly at 0 and give
          // at 5, the hits become {group 1, entry 0} and {group 0, entry 2}.
          if (hits[n] || !entries[n]) continue;
          hits[n] = RouteHit{group, *entries[n]};
          --unrouted;
        }
        // Tells TakeInOrder whether every name now has a hit.
        return unrouted == 0;
      });
  return hits;
}

std::optional<std::size_t> ChannelGroupList::FindByIdentifier(
    const std::string& identifier) const noexcept {
  for (std::size_t i = 0; i < Groups.size(); ++i) {
    // Compared exactly, so case counts here, unlike the command lists.
    if (Groups[i]->Identifier == identifier) return i;
  }
  return std::nullopt;
}

std::unique_ptr<ChannelGroup> BuildChannelGroup(const JsonPlace& element) {
  auto group = std::make_unique<ChannelGroup>();
  group->Identifier = element.Member(kIdentifierKey).String();
  for (const KindSchema& kind : kKinds) {
    group->Channels[static_cast<std::size_t>(kind.kind)] =
        BuildChannel(element.Member(kind.group_key));
  }
  return group;
}

std::unique_ptr<ChannelGroupList> BuildChannelGroupList(const Json& document,
                                                        ConfigBuildNotes* notes) {
  auto list = std::make_unique<ChannelGroupList>();
  // The outer step covers the ChannelGroups value itself; the inner one covers each element, so
  // one bad element costs only its own group.
  BuildStep(notes, [&] {
    std::size_t element_index = 0;
    JsonPlace(document).Member(kChannelGroupsKey).ForEachInList([&](const JsonPlace& element) {
      BuildStep(notes, [&] {
        list->Groups.push_back(BuildChannelGroup(element));
        // element_index counts failed elements too, so if element 1 fails, Groups holds elements 0
        // and 2 and group_elements is {0, 2}.
        if (notes != nullptr) notes->group_elements.push_back(element_index);
      });
      ++element_index;
    });
  });
  return list;
}

}  // namespace Tallyrook
